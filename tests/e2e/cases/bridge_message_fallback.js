// Once a request to the ipc scheme fails, the call is sent again as a message and
// the document goes on with messages; the shell answers them the same way.
const bridge = window.__APPSHELL_INTERNALS__;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Polls `condition` for at most `ms`: a loaded machine answers late.
async function waitFor(condition, ms = 10000) {
  const end = Date.now() + ms;
  while (!(await condition()) && Date.now() < end) await sleep(20);
  return condition();
}
const realFetch = window.fetch;
let ipcFetches = 0;
window.fetch = function (url, init) {
  if (String(url).startsWith("ipc://")) {
    ipcFetches += 1;
    if (ipcFetches === 1) return Promise.reject(new TypeError("Load failed"));
  }
  return realFetch.call(this, url, init);
};
const warnings = [];
const warn = console.warn;
console.warn = (...args) => { warnings.push(args.join(" ")); };
async function rejection(promise) {
  try { await promise; } catch (e) { return e; }
  throw new Error("expected a rejection");
}
const bytes = (buffer) => Array.from(new Uint8Array(buffer));

const r = {};
r.first = await bridge.invoke("probe_echo", { n: 1 });
r.switchWarnings = warnings.filter((w) => w.includes("now sends its calls as messages")).length;
r.json = await bridge.invoke("probe_echo", { list: [1, "two", null] });
r.text = await bridge.invoke("probe_text", { text: "by message" });
r.bytes = bytes(await bridge.invoke("probe_echo_bytes", new Uint8Array([3, 2, 1, 0, 255])));
r.notGranted = await rejection(bridge.invoke("plugin:dialog|message", { message: "x" }));
r.notFound = await rejection(bridge.invoke("start_serverx"));
const heard = [];
await window.__APPSHELL__.event.listen("fallback-ev", (item) => heard.push(item.payload));
await window.__APPSHELL__.event.emit("fallback-ev", "by message");
const received = [];
const channel = new window.__APPSHELL__.core.Channel((m) => received.push(m instanceof ArrayBuffer ? m.byteLength : m));
await bridge.invoke("probe_channel", { channel, messages: [{ json: "small" }, { bytes: 30000 }] });
await waitFor(() => heard.length >= 1 && received.length >= 2);
r.heard = heard;
r.channel = received;
r.ipcFetchesAfterSwitch = ipcFetches - 1;
console.warn = warn;
window.fetch = realFetch;
return r;
