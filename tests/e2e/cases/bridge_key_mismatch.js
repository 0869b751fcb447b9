// Calls that carry a wrong key, or none, in either form: not carried out, never
// answered (bridge_key_mismatch.check.py reads the error stream: one line for the
// document, however many calls).
const bridge = window.__APPSHELL_INTERNALS__;
const heard = [];
await window.__APPSHELL__.event.listen("forged", (item) => heard.push(item.payload));
const answers = [];
const ids = () => [bridge.transformCallback((v) => answers.push(["ok", v]), true),
                   bridge.transformCallback((v) => answers.push(["error", v]), true)];

const [ok1, err1] = ids();
let fetchSettled = false;
fetch("ipc://localhost/probe_emit", {
  method: "POST",
  body: JSON.stringify({ event: "forged", payload: "scheme" }),
  headers: { "Content-Type": "application/json", "Appshell-Callback": String(ok1),
             "Appshell-Error": String(err1), "Appshell-Invoke-Key": "AAAAAAAAAAAAAAAAAAAA" },
}).then(() => { fetchSettled = true; }, () => { fetchSettled = true; });

const [ok2, err2] = ids();
window.ipc.postMessage('{"invokeKey":"BBBBBBBBBBBBBBBBBBBB",' + JSON.stringify({
  cmd: "probe_emit", callback: ok2, error: err2, payload: { event: "forged", payload: "message" } }).slice(1));

const [ok3, err3] = ids();
window.ipc.postMessage(JSON.stringify({
  cmd: "probe_emit", callback: ok3, error: err3, payload: { event: "forged", payload: "no key" } }));

await sleep(1000);
// The bridge itself still works in the same document.
const echo = await bridge.invoke("probe_echo", { still: "works" });
return { heard, answers, fetchSettled, echo };
