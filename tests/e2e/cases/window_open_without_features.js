// window.open without features takes the opener's window frame: origin and size.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const windows = async () => (await fetch("probe://localhost/windows")).json();
const main = (await windows()).find((w) => w.main);
await fetch(`probe://localhost/move?id=${main.id}&x=60&y=40`);
await fetch(`probe://localhost/resize?id=${main.id}&width=900&height=700`);
await sleep(300);
const opener = (await windows()).find((w) => w.main);
if (!window.open("/frame.html")) throw new Error("window.open gave no window");
let opened;
for (let i = 0; i < 50 && !opened; i++) {
  await sleep(100);
  opened = (await windows()).find((w) => !w.main);
}
if (!opened) throw new Error("no native window appeared");
await sleep(300);
opened = (await windows()).find((w) => w.id === opened.id);
return {
  opener: [opener.x, opener.y, opener.width, opener.height],
  opened: [opened.x, opened.y, opened.width, opened.height],
};
