// fixture: pagescripts_dist
// What the page's first script finds, and the kinds of properties the start-up scripts define.
const first = window.__FIRST_STATEMENT__;
if (!first) throw new Error("the fixture's first script did not run");
const version = first.os && first.os.version;
if (typeof version !== "string" || version === "" || version === "Unknown") {
  throw new Error("no version text of the running system: " + JSON.stringify(version));
}
delete first.os.version;

function kind(owner, name) {
  const d = Object.getOwnPropertyDescriptor(owner, name);
  if (!d) return "missing";
  return [d.writable ? "writable" : "fixed", d.enumerable ? "enumerable" : "hidden",
          d.configurable ? "configurable" : "permanent"].join(" ");
}

const internals = window.__APPSHELL_INTERNALS__;
return {
  first,
  properties: {
    isAppShell: kind(window, "isAppShell"),
    osInternals: kind(window, "__APPSHELL_OS_INTERNALS__"),
    pluginsPath: kind(internals.plugins, "path"),
    alert: kind(window, "alert"),
    confirm: kind(window, "confirm"),
    print: kind(window, "print"),
  },
  path: internals.plugins.path,
  sameObject: window.__APPSHELL_IIFE__ === window.__APPSHELL__,
};
