// window.open with width 400 and height 300 opens a 400×300 window at the opener's origin.
const windows = async () => (await fetch("probe://localhost/windows")).json();
const main = (await windows()).find((w) => w.main);
await fetch(`probe://localhost/move?id=${main.id}&x=120&y=80`);
const moved = async () => (await windows()).find((w) => w.main);
await waitFor(async () => { const w = await moved(); return w.x === 120 && w.y === 80; });
const opener = await moved();
const popup = window.open("/frame.html", "", "width=400,height=300");
if (!popup) throw new Error("window.open gave no window");
const popupWindow = async () => (await windows()).find((w) => !w.main);
if (!await waitFor(popupWindow)) throw new Error("no native window appeared");
// Its size and place may come a little after the window itself.
await waitFor(async () => {
  const w = await popupWindow();
  return w.width === 400 && w.height === 300 && w.x === opener.x && w.y === opener.y;
});
await sleep(300);
const opened = await popupWindow();
return {
  opener: [opener.x, opener.y],
  size: [opened.width, opened.height],
  origin: [opened.x, opened.y],
  resizable: opened.resizable,
};
