// window manager: openbox
// The main window's menu bar: its submenus in order; Copy and Paste through its items
// move text between two fields; Control-Z typed into a field still undoes there;
// About opens the about dialog; create_default answers a resource id and leaves the
// bar as it was; none of it sends the page an event.
const probe = async (path) => (await fetch("probe://localhost" + path)).json();
const activate = (submenu, item) =>
  probe(`/menu-activate?submenu=${encodeURIComponent(submenu)}&item=${encodeURIComponent(item)}`);
const xdotool = (args) => probe(`/xdotool?args=${encodeURIComponent(args)}`);

const heard = [];
const names = Object.values(window.__APPSHELL__.event.ShellEvent).concat(["appshell://menu-event", "menu-event"]);
for (const name of names) await window.__APPSHELL__.event.listen(name, (e) => heard.push(e.event));

const bar = await probe("/menubar");
const fields = ["from", "to", "typed"].map((id) => {
  const input = document.createElement("input");
  input.id = id;
  document.body.appendChild(input);
  return input;
});
const [from, to, typed] = fields;
if (!await waitFor(() => document.hasFocus())) throw new Error("the window never got the focus");

from.value = "moved text";
from.focus();
from.select();
await activate("Edit", "Copy");
to.focus();
await activate("Edit", "Paste");
const pasted = await waitFor(() => to.value === "moved text");

typed.focus();
await xdotool("type --delay 30 abc");
await waitFor(() => typed.value === "abc");
const beforeUndo = typed.value;
await xdotool("key ctrl+z");
await waitFor(() => typed.value !== beforeUndo);

const [rid, id] = await window.__APPSHELL_INTERNALS__.invoke("plugin:menu|create_default", {});
const barAfter = await probe("/menubar");

const title = bar[0].items[0][0];
await activate(bar[0].title, title);
await waitFor(async () => (await probe("/about")).length === 1);
const about = await probe("/about");
await sleep(300);

return {
  bar,
  pasted,
  typedThenUndone: [beforeUndo, typed.value.length < beforeUndo.length],
  createDefault: [Number.isInteger(rid) && rid > 0, typeof id === "string" && id.length > 0],
  barUnchanged: JSON.stringify(barAfter) === JSON.stringify(bar),
  aboutTitle: title.startsWith("About "),
  about,
  heard,
};
