// window.open without features takes the opener's window frame: origin and size.
const windows = async () => (await fetch("probe://localhost/windows")).json();
const main = (await windows()).find((w) => w.main);
await fetch(`probe://localhost/move?id=${main.id}&x=60&y=40`);
await fetch(`probe://localhost/resize?id=${main.id}&width=900&height=700`);
const mainWindow = async () => (await windows()).find((w) => w.main);
await waitFor(async () => {
  const w = await mainWindow();
  return w.x === 60 && w.y === 40 && w.width === 900 && w.height === 700;
});
const opener = await mainWindow();
if (!window.open("/frame.html")) throw new Error("window.open gave no window");
const popupWindow = async () => (await windows()).find((w) => !w.main);
if (!await waitFor(popupWindow)) throw new Error("no native window appeared");
// Its frame may come a little after the window itself.
await waitFor(async () => {
  const w = await popupWindow();
  return w.x === opener.x && w.y === opener.y && w.width === opener.width && w.height === opener.height;
});
await sleep(300);
const opened = await popupWindow();
return {
  opener: [opener.x, opener.y, opener.width, opener.height],
  opened: [opened.x, opened.y, opened.width, opened.height],
};
