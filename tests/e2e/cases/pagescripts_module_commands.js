// fixture: pagescripts_dist
// The module commands behind the page scripts, through the page: what the grants
// refuse stays refused, and the granted ones do their work.
const invoke = window.__APPSHELL_INTERNALS__.invoke;
async function probe(path) {
  return (await fetch("probe://localhost/" + path)).json();
}
function outcome(promise) {
  return promise.then((value) => ({ resolved: value }), (error) => ({ rejected: String(error) }));
}

const calls = {
  hostname: __APPSHELL__.os.hostname(),
  locale: __APPSHELL__.os.locale(),
  osVersion: invoke("plugin:os|version"),
  dialogMessage: __APPSHELL__.dialog.message("Hello"),
  dialogAsk: __APPSHELL__.dialog.ask("Sure?"),
  dialogConfirmCommand: invoke("plugin:dialog|confirm", { message: "x" }),
  print: invoke("plugin:webview|print"),
  startDragging: invoke("plugin:window|start_dragging"),
  readTextFile: __APPSHELL__.fs.readTextFile("/etc/hostname"),
  shellExecute: __APPSHELL__.shell.Command.create("sh", ["-c", "true"]).execute(),
  saveWindowState: __APPSHELL__.windowState.saveWindowState(),
  imageNew: invoke("plugin:image|new", { rgba: [0, 0, 0, 0], width: 1, height: 1 }),
  arch: invoke("plugin:os|arch"),
  platform: invoke("plugin:os|platform"),
  writeToDevNull: __APPSHELL__.fs.writeTextFile("/dev/null", "text"),
  writeToFullDevice: __APPSHELL__.fs.writeTextFile("/dev/full", "text"),
  writeIntoMissingFolder: __APPSHELL__.fs.writeTextFile("/no-such-folder/file.txt", "text"),
  writeWithoutContents: invoke("plugin:fs|write_text_file", { path: "/dev/null" }),
  openWithProgram: __APPSHELL__.shell.open("https://example.com/", "firefox"),
  openScript: __APPSHELL__.shell.open("javascript:alert(1)"),
  exitWithText: invoke("plugin:process|exit", { code: "soon" }),
};
const result = {};
for (const [name, promise] of Object.entries(calls)) result[name] = await outcome(promise);
result.opened = await probe("opened");

// The granted file dialogs are real: the case answers them as a user would.
async function answered(promise, title, path) {
  const dialog = await dialogTitled(title);
  if (!dialog) throw new Error("no dialog titled " + title);
  await probe("dialog-answer?id=" + dialog.id + (path === undefined ? "" : "&path=" + encodeURIComponent(path)));
  return { kind: dialog.kind, answer: await promise };
}
result.openDialog = await answered(__APPSHELL__.dialog.open({ title: "Pick a file", defaultPath: "/etc" }),
                                   "Pick a file", "/etc/hostname");
result.openDialogCancelled = await answered(__APPSHELL__.dialog.open({ title: "Pick nothing" }), "Pick nothing");
const target = "/tmp/pagescripts-save-" + Math.random().toString(36).slice(2) + ".txt";
const saved = await answered(__APPSHELL__.dialog.save({ title: "Save as", defaultPath: "/tmp" }), "Save as", target);
result.saveDialog = { kind: saved.kind, sameAsChosen: saved.answer === target };
return result;
