// The bridge's globals at the first look of the page: fixed where they must be, the
// labels of the main window, convertFileSrc, and no global holding the key.
const fixed = (object, name) => {
  const d = Object.getOwnPropertyDescriptor(object, name);
  return d !== undefined && !d.writable && !d.enumerable && !d.configurable;
};
const bridge = window.__APPSHELL_INTERNALS__;
const members = ["invoke", "transformCallback", "unregisterCallback", "runCallback", "callbacks",
                 "convertFileSrc", "router", "transport", "metadata", "dispatchEvent"];
const notFixed = members.filter((name) => !fixed(bridge, name));
for (const name of ["isAppShell", "__APPSHELL_INTERNALS__", "__APPSHELL_EVENT_INTERNALS__", "ipc"])
  if (!fixed(window, name)) notFixed.push("window." + name);
if (!fixed(__APPSHELL_EVENT_INTERNALS__, "unregisterListener")) notFixed.push("unregisterListener");

// The per-run key is 20 characters of the Z85 alphabet; no string of that form sits in
// a property of the bridge's globals.
const z85 = /^[0-9a-zA-Z.\-:+=^!/*?&<>()[\]{}@%$#]{20}$/;
const suspects = [];
for (const [owner, object] of [["window", window], ["internals", bridge], ["ipc", window.ipc],
                               ["event", __APPSHELL_EVENT_INTERNALS__], ["api", window.__APPSHELL__]]) {
  for (const name of Object.getOwnPropertyNames(object)) {
    let value;
    try { value = object[name]; } catch (e) { continue; }
    if (typeof value === "string" && value !== location.origin && z85.test(value)) suspects.push(owner + "." + name);
  }
}
return {
  isAppShell: window.isAppShell,
  notFixed,
  pluginsOrdinary: Object.getOwnPropertyDescriptor(bridge, "plugins").writable === true,
  labels: [bridge.metadata.currentWindow.label, bridge.metadata.currentWebview.label],
  fileSrc: [bridge.convertFileSrc("/tmp/a b.png"), bridge.convertFileSrc("x/y", "stream")],
  suspects,
  apiIsIife: window.__APPSHELL__ === __APPSHELL_IIFE__,
  coreIsAppShell: window.__APPSHELL__.core.isAppShell(),
};
