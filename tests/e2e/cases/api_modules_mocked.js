// fixture: pagescripts_dist
// The module namespaces send through the core's invoke: mockIPC answers them, and
// restoreStateCurrent takes the label set with mockWindows.
const api = window.__APPSHELL__;
const calls = [];
api.mocks.mockIPC((cmd, args) => {
  calls.push([cmd, args]);
  return cmd === "plugin:updater|check" ? null : "answer of " + cmd;
});
api.mocks.mockWindows("mocked-window");
let answers;
try {
  answers = [
    await api.os.hostname(),
    await api.os.locale(),
    await api.dialog.message("Hello"),
    await api.fs.exists("/etc/hostname"),
    await api.shell.open("https://example.com/"),
    await api.shell.Command.create("sh", ["-c", "true"]).execute(),
    await api.process.exit(3),
    await api.updater.check(),
    await api.windowState.saveWindowState(api.windowState.StateFlags.SIZE),
    await api.windowState.restoreStateCurrent(api.windowState.StateFlags.ALL),
  ];
} finally {
  api.mocks.clearMocks();
}
return {
  answers,
  calls,
  helperHidden: !Object.keys(api.core).includes("currentWindowLabel"),
  labelAfterClear: api.core.currentWindowLabel(),
};
