// window.open with width 400 and height 300 opens a 400×300 window at the opener's origin.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const windows = async () => (await fetch("probe://localhost/windows")).json();
const main = (await windows()).find((w) => w.main);
await fetch(`probe://localhost/move?id=${main.id}&x=120&y=80`);
await sleep(300);
const opener = (await windows()).find((w) => w.main);
const popup = window.open("/frame.html", "", "width=400,height=300");
if (!popup) throw new Error("window.open gave no window");
let opened;
for (let i = 0; i < 50 && !opened; i++) {
  await sleep(100);
  opened = (await windows()).find((w) => !w.main);
}
if (!opened) throw new Error("no native window appeared");
await sleep(300);
opened = (await windows()).find((w) => w.id === opened.id);
return {
  opener: [opener.x, opener.y],
  size: [opened.width, opened.height],
  origin: [opened.x, opened.y],
  resizable: opened.resizable,
};
