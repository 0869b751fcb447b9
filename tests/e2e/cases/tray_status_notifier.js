// session bus: own
// probe args: from peer
// A tray icon on a session bus with a StatusNotifier watcher (the peer, as a panel
// has one): the icon registers with the watcher; its title, tooltip, picture and
// status are read back over the bus after each change; an item of its menu clicked
// through the menu's bus interface, as a panel does, reaches the page on the icon's
// channel; removing the icon takes it off the bus and its picture's folder away.
const probe = async (path) => (await fetch("probe://localhost" + path)).json();
const gdbus = (...args) => probe("/gdbus?args=" + encodeURIComponent(JSON.stringify(args)));
const fileMode = (path) => probe("/file-mode?path=" + encodeURIComponent(path));
const dirname = (path) => path.slice(0, path.lastIndexOf("/"));
const { TrayIcon } = window.__APPSHELL__.tray;
const invoke = window.__APPSHELL_INTERNALS__.invoke;

async function png(color) {
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 16;
  const context = canvas.getContext("2d");
  context.fillStyle = color;
  context.fillRect(0, 0, 16, 16);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
  return Array.from(new Uint8Array(await blob.arrayBuffer()));
}

async function registeredItems() {
  const answer = await gdbus("call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
    "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
    "RegisteredStatusNotifierItems");
  return answer.exited ? [...answer.stdout.matchAll(/'([^']+)'/g)].map((m) => m[1]) : [];
}

// The item's properties, as a panel reads them; null once it is gone.
async function properties(item) {
  const answer = await gdbus("call", "--session", "--dest", item.name, "--object-path", item.path, "--method",
    "org.freedesktop.DBus.Properties.GetAll", "org.kde.StatusNotifierItem");
  if (!answer.exited) return null;
  const read = (key) => {
    const found = answer.stdout.match(new RegExp("'" + key + "': <(?:objectpath )?'([^']*)'>"));
    return found ? found[1] : null;
  };
  return Object.fromEntries(
    ["Title", "XAyatanaLabel", "IconAccessibleDesc", "IconName", "Status", "Menu"].map((k) => [k, read(k)]));
}

const events = [];
const menu = await window.__APPSHELL__.menu.Menu.default();
const icon = await TrayIcon.new({
  id: "game", icon: await png("#a02020"), title: "Tome", tooltip: "Night 2", menu, action: (e) => events.push(e),
});

if (!(await waitFor(async () => (await registeredItems()).length === 1))) {
  throw new Error("the watcher saw no RegisterStatusNotifierItem");
}
const [registered] = await registeredItems();
const slash = registered.indexOf("/");
const item = { name: registered.slice(0, slash), path: registered.slice(slash) };
const first = await properties(item);
if (!first) throw new Error("the registered item answers no properties");
const folder = dirname(first.IconName);
const folderMode = (await fileMode(folder)).mode;
const firstPicture = (await fileMode(first.IconName)).exists;

await icon.setTitle("Dawn");
await icon.setTooltip("Night 3");
await icon.setIcon(await png("#2020a0"));
const changed = await properties(item);
const oldPictureGone = !(await fileMode(first.IconName)).exists;
await icon.setVisible(false);
const hidden = (await properties(item)).Status;
await icon.setVisible(true);
const shown = (await properties(item)).Status;
await icon.setTempDirPath("/tmp");
const moved = (await properties(item)).IconName;
const oldFolderGone = !(await fileMode(folder)).exists;
await icon.setIconAsTemplate(true);
await icon.setShowMenuOnLeftClick(false);
await invoke("plugin:tray|set_icon_with_as_template", { rid: icon.rid, icon: await png("#20a020"), asTemplate: true });
const found = await TrayIcon.getById("game");

// A click on a menu item, as a panel sends it over the menu's bus interface.
const layout = await gdbus("call", "--session", "--dest", item.name, "--object-path", changed.Menu, "--method",
  "com.canonical.dbusmenu.GetLayout", "0", "--", "-1", "[]");
const entry = layout.stdout.match(/\((\d+), \{[^}]*'label': <'Toggle Full Screen'>/);
if (!entry) throw new Error("the exported menu has no Toggle Full Screen item: " + layout.stdout);
const clicked = await gdbus("call", "--session", "--dest", item.name, "--object-path", changed.Menu, "--method",
  "com.canonical.dbusmenu.Event", entry[1], "'clicked'", "<0>", "0");
await waitFor(() => events.length > 0);

const lastPicture = (await properties(item)).IconName;
await TrayIcon.removeById("game");
const gone = await waitFor(async () => (await properties(item)) === null);
const lastFolderGone = await waitFor(async () => !(await fileMode(dirname(lastPicture))).exists);
const afterRemoval = await icon.setTitle("late").then(() => "resolved", (e) => e);

return {
  first: { ...first, IconName: /\/icon-\d+\.png$/.test(first.IconName), Menu: first.Menu !== null },
  folderMode: folderMode.toString(8),
  firstPicture,
  changed: { Title: changed.Title, XAyatanaLabel: changed.XAyatanaLabel, IconAccessibleDesc: changed.IconAccessibleDesc,
             newPicture: changed.IconName !== first.IconName },
  oldPictureGone,
  hidden,
  shown,
  movedToTmp: dirname(dirname(moved)) === "/tmp" && dirname(moved) !== folder,
  oldFolderGone,
  sameRid: found !== null && found.rid === icon.rid,
  clicked: clicked.exited,
  events: events.map((e) => ({ type: e.type, id: e.id, itemId: typeof e.itemId === "string" && e.itemId.length > 0 })),
  gone,
  lastFolderGone,
  afterRemoval: afterRemoval.replace(/\d+/, "N"),
};
