// An answer for a call of a document that has since reloaded finds no callback: the
// new document warns with the id and drops the value. The case runs in both
// documents; the first one starts the call and reloads.
const bridge = window.__APPSHELL_INTERNALS__;
const saved = sessionStorage.getItem("bridge_reload_ids");
if (saved === null) {
  // The scheme's requests die with their document; messages are answered by running
  // script in whatever document is current, so switch to messages first.
  const realFetch = window.fetch;
  window.fetch = (url, init) =>
    String(url).startsWith("ipc://") ? Promise.reject(new TypeError("Load failed")) : realFetch(url, init);
  await bridge.invoke("probe_echo", {});
  window.fetch = realFetch;
  const before = new Set(bridge.callbacks.keys());
  bridge.invoke("probe_echo", { delayMs: 2500 });
  const ids = [...bridge.callbacks.keys()].filter((id) => !before.has(id));
  sessionStorage.setItem("bridge_reload_ids", JSON.stringify(ids));
  location.reload();
  await new Promise(() => {});
}
const ids = JSON.parse(saved);
const warnings = [];
const warn = console.warn;
console.warn = (...args) => { warnings.push(args.join(" ")); };
const named = () => warnings.filter((w) => w.includes("no callback is registered under the id " + ids[0] + ";"));
for (let i = 0; i < 100 && named().length === 0; i++) await sleep(50);
console.warn = warn;
sessionStorage.removeItem("bridge_reload_ids");
return {
  oldIds: ids.length,
  warnedOnce: named().length === 1,
  registeredHere: ids.some((id) => bridge.callbacks.has(id)),
};
