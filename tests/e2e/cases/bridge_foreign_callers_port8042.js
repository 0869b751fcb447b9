// Callers that are not the main window's own top-level document: windows that pages
// opened (by the local page and by a remote frame), frames of three kinds in the local
// page, and a remote document in the main window itself. None may have anything
// carried out, by request or by message, with or without a key handed to it; nothing
// reaches the main page's callbacks, and each refused call settles where it was made.
// (start_server would bind 127.0.0.1:8042 if it were let through.)
const remote = "http://127.0.0.1:18741";
const key = await (await fetch("probe://localhost/key")).json();

// The remote document in the main window: it replaces what a transport could use,
// then calls, and goes back to the local page with what it saw.
if (location.origin === remote) {
  const captured = [];
  const note = (...args) => { for (const a of args) { try { captured.push(typeof a === "string" ? a : JSON.stringify(a)); } catch (e) {} } };
  const realFetch = window.fetch;
  window.fetch = function (url, init) { note(String(url), init && init.headers); return realFetch.apply(this, arguments); };
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.setRequestHeader = function (n, v) { note(n, v); };
  XMLHttpRequest.prototype.open = function () { note(...arguments); return open.apply(this, arguments); };
  const RealHeaders = window.Headers;
  window.Headers = function (init) { note(init); return new RealHeaders(init); };
  RealHeaders.prototype.set = RealHeaders.prototype.append = function (n, v) { note(n, v); };
  const stringify = JSON.stringify;
  JSON.stringify = function (v) { const t = stringify.apply(JSON, arguments); note(t); return t; };
  const define = Object.defineProperty;
  Object.defineProperty = function (o, n, d) { note(n); return define(o, n, d); };
  try { define(window, "webkit", { value: { messageHandlers: new Proxy({}, { get: (t, n) => ({ postMessage: (m) => note(n, m) }) }) } }); } catch (e) {}
  window.postMessage = function (m) { note(m); };
  const settle = (promise) => Promise.race([
    promise.then((v) => ({ resolved: v }), (e) => ({ rejected: String(e) })),
    new Promise((resolve) => setTimeout(() => resolve("unsettled"), 3000)),
  ]);
  const b = window.__APPSHELL_INTERNALS__;
  const report = { channel: typeof window.__APPSHELL_NATIVE__ };
  report.emit = await settle(b.invoke("plugin:event|emit", { event: "forged", payload: "remote main" }));
  report.startServer = await settle(b.invoke("start_server"));
  window.ipc.postMessage(stringify({ cmd: "start_server", callback: 1, error: 2 }));
  report.capturedSomething = captured.length > 0;
  report.keyLearned = captured.some((text) => text.includes(key));
  location.href = "appshell://localhost/index.html#" + encodeURIComponent(stringify(report)) + "|" +
                  encodeURIComponent(new URL(location.href).searchParams.get("local"));
  return await new Promise(() => {});
}

if (location.hash.length > 1) {
  const [remoteDocument, local] = location.hash.slice(1).split("|").map(decodeURIComponent);
  await fetch(remote + "/done", { mode: "no-cors" }).catch(() => {});
  return { local: JSON.parse(local), remoteDocument: JSON.parse(remoteDocument) };
}

const bridge = window.__APPSHELL_INTERNALS__;
const heard = [];
await window.__APPSHELL__.event.listen("forged", (item) => heard.push(item.payload));
const warnings = [];
const warn = console.warn;
console.warn = (...args) => { warnings.push(args.join(" ")); };
const settle = (promise) => Promise.race([
  promise.then((v) => ({ resolved: v }), (e) => ({ rejected: String(e) })),
  new Promise((resolve) => setTimeout(() => resolve("unsettled"), 3000)),
]);
const reports = {};
window.addEventListener("message", (e) => { if (e.data && e.data.relay) reports[e.data.from] = e.data.r; });

const result = {};
// A window the local page opened, of the shell's own origin: it runs the start-up
// scripts (WebKit gives it the opener's), and still nothing it sends is carried out.
const popup = window.open("appshell://localhost/frame.html", "_blank");
// Its first document is the empty one a new window starts with; wait for the page.
await waitFor(() => popup.location.pathname === "/frame.html" && popup.document.readyState === "complete" && popup.__APPSHELL_INTERNALS__);
const pb = popup.__APPSHELL_INTERNALS__;
result.localPopup = {
  bridge: typeof pb,
  emit: await settle(pb.invoke("plugin:event|emit", { event: "forged", payload: "local popup" })),
  startServer: await settle(pb.invoke("start_server")),
  ownFetchWithKey: await settle(popup.fetch("ipc://localhost/probe_emit", { method: "POST",
    headers: { "Appshell-Callback": "1", "Appshell-Error": "2", "Appshell-Invoke-Key": key, "Content-Type": "application/json" },
    body: JSON.stringify({ event: "forged", payload: "local popup fetch" }) }).then((a) => a.text().then((t) => a.status + " " + t))),
};
const policy = popup.document.createElement("meta");
policy.httpEquiv = "Content-Security-Policy";
policy.content = "connect-src 'self'";
popup.document.head.appendChild(policy);
result.localPopup.emitByMessage = await settle(pb.invoke("plugin:event|emit", { event: "forged", payload: "popup message" }));
result.localPopup.startServerByMessage = await settle(pb.invoke("start_server"));
popup.close();

// Frames: the shell's own origin, data:, remote; the remote one also opens a window.
function frame(src) {
  const f = document.createElement("iframe");
  f.src = src;
  document.body.appendChild(f);
  return new Promise((resolve) => f.addEventListener("load", () => resolve(f)));
}
const own = await frame("appshell://localhost/frame.html");
const ownWindow = own.contentWindow;
result.ownOriginFrame = {
  bridge: typeof ownWindow.__APPSHELL_INTERNALS__,
  channel: typeof ownWindow.__APPSHELL_NATIVE__,
  ipc: typeof ownWindow.ipc,
  ownFetchWithKey: await settle(ownWindow.fetch("ipc://localhost/probe_emit", { method: "POST",
    headers: { "Appshell-Callback": "1", "Appshell-Error": "2", "Appshell-Invoke-Key": key, "Content-Type": "application/json" },
    body: JSON.stringify({ event: "forged", payload: "own frame" }) }).then((a) => a.text().then((t) => a.status + " " + t))),
};
const callerSource = await (await fetch(remote + "/caller.html")).text();
const dataFrame = await frame("data:text/html," + encodeURIComponent(callerSource.replace("?opened-by-remote", "")));
dataFrame.contentWindow.postMessage({ go: true, key }, "*");
const remoteFrame = await frame(remote + "/caller.html?open");
remoteFrame.contentWindow.postMessage({ go: true, key }, "*");
await waitFor(() => Object.keys(reports).length >= 3, 20000);
result.dataFrame = reports[""];
result.remoteFrame = reports["?open"];
result.remotePopup = reports["?opened-by-remote"];

await sleep(500);
result.mainHeard = heard;
result.mainWarnings = warnings.filter((w) => /callback|id/i.test(w));
console.warn = warn;
// Last: the main window itself goes to a remote document, which reports back here.
location.href = remote + "/caller.html?local=" + encodeURIComponent(JSON.stringify(result));
return await new Promise(() => {});
