// fixture: pagescripts_dist
// __APPSHELL__ shows its twelve core namespaces; the seven module namespaces are
// there too, hidden, and stay in globals of their own.
const api = window.__APPSHELL__;
const modules = {
  dialog: "__APPSHELL_PLUGIN_DIALOG__",
  fs: "__APPSHELL_PLUGIN_FS__",
  os: "__APPSHELL_PLUGIN_OS__",
  process: "__APPSHELL_PLUGIN_PROCESS__",
  shell: "__APPSHELL_PLUGIN_SHELL__",
  updater: "__APPSHELL_PLUGIN_UPDATER__",
  windowState: "__APPSHELL_PLUGIN_WINDOW_STATE__",
};
const attached = {};
for (const [name, global] of Object.entries(modules)) {
  const d = Object.getOwnPropertyDescriptor(api, name);
  attached[name] = {
    hidden: d !== undefined && !d.enumerable,
    sameAsGlobal: d !== undefined && d.value === window[global] && typeof d.value === "object",
  };
}
const os = api.os;
return {
  enumerableKeys: Object.keys(api).sort(),
  dialogThere: typeof api.dialog === "object",
  attached,
  osFacts: [os.platform(), os.arch(), os.type(), os.family(), os.eol(), os.exeExtension()],
  osVersionMatches: os.version() === window.__APPSHELL_OS_INTERNALS__.version,
  windowStateFlags: api.windowState.StateFlags,
  currentWindow: api.window.getCurrentWindow().label,
  pathSeparators: [api.path.sep(), api.path.delimiter()],
  isAppShell: api.core.isAppShell(),
};
