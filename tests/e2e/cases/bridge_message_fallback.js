// Once a request to the ipc scheme fails, the call is sent again as a message and
// the document goes on with messages; the shell answers them the same way.
const bridge = window.__APPSHELL_INTERNALS__;
// The transport's console warning is the browser console's: the page's own
// console.warn, replaced later, never sees it.
// The page forbids itself every request to the ipc scheme, as a content security
// policy can: the transport's request fails for real, and each refused request is
// reported to the page.
let ipcFetches = 0;
document.addEventListener("securitypolicyviolation", (e) => {
  if (String(e.blockedURI).startsWith("ipc:")) ipcFetches += 1;
});
const policy = document.createElement("meta");
policy.httpEquiv = "Content-Security-Policy";
policy.content = "connect-src 'self'";
document.head.appendChild(policy);
async function rejection(promise) {
  try { await promise; } catch (e) { return e; }
  throw new Error("expected a rejection");
}
const bytes = (buffer) => Array.from(new Uint8Array(buffer));

const r = {};
r.first = await bridge.invoke("probe_echo", { n: 1 });
// The first call's request was refused, and it was answered all the same (by message).
r.refusedBeforeSwitch = ipcFetches;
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
return r;
