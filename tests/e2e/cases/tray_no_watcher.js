// session bus: own
// A tray icon on a session bus where no StatusNotifier watcher runs (no panel): it is
// made, changed and removed without an error, and the shell says on its error
// stream that the icon waits for a host (tray_no_watcher.check.py).
const { TrayIcon } = window.__APPSHELL__.tray;
const icon = await TrayIcon.new({ id: "lonely", title: "Tome", tooltip: "Night 1", icon: [1, 2, 3].map(() => 0) })
  .catch((e) => e);
// Bytes that are no picture are refused with a text, and make no icon.
if (typeof icon !== "string" || !icon.startsWith("the icon is not an image file that can be read: ")) {
  throw new Error("unexpected answer to a picture that is no image: " + JSON.stringify(icon));
}
const made = await TrayIcon.new({ id: "lonely", title: "Tome", tooltip: "Night 1" });
await made.setTitle("Dawn");
await made.setTooltip(null);
await made.setVisible(false);
await made.setVisible(true);
const menu = await window.__APPSHELL__.menu.Menu.default();
await made.setMenu(menu);
await made.setMenu(null);
const found = await TrayIcon.getById("lonely");
await TrayIcon.removeById("lonely");
return { id: made.id, sameRid: found.rid === made.rid, afterRemoval: await TrayIcon.getById("lonely") };
