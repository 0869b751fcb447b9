// window manager: openbox
// A menu that the page makes, set as the application menu, replaces the bar of the
// main window; its item answers a real key press of its accelerator, and a real click
// on the bar followed by real keys chooses its check item; each choice reaches the
// page as the item's action. A second menu replaces the first, whose accelerator then
// does nothing; a pop-up's item chosen with real keys is heard too.
const probe = async (path) => (await fetch("probe://localhost" + path)).json();
const xdotool = (args) => probe(`/xdotool?args=${encodeURIComponent(args)}`);
const M = window.__APPSHELL__.menu;

const chosen = [];
const heard = (name) => (id) => chosen.push([name, id]);
const hello = await M.MenuItem.new({ id: "hello", text: "Say &hello", accelerator: "CmdOrCtrl+Shift+H",
                                     action: heard("hello") });
const sound = await M.CheckMenuItem.new({ id: "sound", text: "Sound", action: heard("sound") });
const separator = await M.PredefinedMenuItem.new({ item: "Separator" });
const game = await M.Submenu.new({ text: "Game", items: [hello, separator, sound] });
const first = await M.Menu.new({ items: [game] });
await first.setAsAppMenu();
const bar = await probe("/menubar");
const listed = (await game.items()).map((item) => [item.constructor.name, item.kind]);
const found = await first.get("sound");

if (!await waitFor(() => document.hasFocus())) throw new Error("the window never got the focus");
await xdotool("key ctrl+shift+h");
const byKey = await waitFor(() => chosen.length === 1);

// A real click on the bar's first title opens its menu; then Down twice passes over
// the separator to Sound, and Return chooses it.
await xdotool("getactivewindow mousemove --window %1 20 12 click 1");
await sleep(300);
await xdotool("key Down Down Return");
const byClick = await waitFor(() => chosen.length === 2);
const checkedAfter = await sound.isChecked();

const other = await M.MenuItem.new({ id: "other", text: "Other", action: heard("other") });
const second = await M.Menu.new({ items: [await M.Submenu.new({ text: "Second", items: [other] })] });
await second.setAsAppMenu();
const barAfter = await probe("/menubar");
await xdotool("key ctrl+shift+h");
await sleep(500);

const popped = await M.MenuItem.new({ id: "popped", text: "Popped", action: heard("popped") });
const context = await M.Submenu.new({ text: "Context", items: [popped] });
await context.popup({ x: 60, y: 80 });
await sleep(300);
await xdotool("key Down Return");
await waitFor(() => chosen.length === 3);

return { bar, listed, found: [found && found.id, found && found.kind], byKey, byClick, checkedAfter, barAfter, chosen };
