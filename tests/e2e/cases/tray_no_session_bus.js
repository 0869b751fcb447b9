// session bus: none
// Without a session bus no tray icon can be made: `new` answers why, as text, and
// the shell goes on answering.
const { TrayIcon } = window.__APPSHELL__.tray;
const refused = await TrayIcon.new({ id: "nobus", title: "Tome" }).then(() => "made", (e) => e);
const prefix = "the system tray needs the desktop's session bus: ";
if (typeof refused !== "string" || !refused.startsWith(prefix) || refused.length === prefix.length) {
  throw new Error("unexpected answer without a session bus: " + JSON.stringify(refused));
}
return { refused: refused.slice(0, prefix.length), found: await TrayIcon.getById("nobus") };
