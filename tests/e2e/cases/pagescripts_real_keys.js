// window manager: openbox
// Real presses from outside the web view (XTest through xdotool, into the focused
// shell window) drive the zoom and inspector keys: Control with "=", "-" and "0"
// change the web view's zoom and the page's width, Control-wheel zooms although
// the page listens to "wheel" itself, Control-Shift-I shows and hides the
// inspector, and after a reload at level 2 the view is back at 1, so zoom in
// zooms in. The case runs in both documents; the first one reloads.
const probe = async (path) => (await fetch("probe://localhost" + path)).json();
const xdotool = (args) => probe("/xdotool?args=" + encodeURIComponent(args));
const view = () => probe("/webview");
const near = (a, b) => Math.abs(a - b) < 1e-6;
const zoomBecomes = (level) => waitFor(async () => near((await view()).zoom, level));
const mainWindow = async () => (await probe("/windows")).find((w) => w.main);

if (!(await waitFor(() => document.hasFocus(), 10000))) throw new Error("the window never got the focus");
const saved = sessionStorage.getItem("pagescripts_real_keys");
if (saved === null) {
  const result = {};
  const width = window.innerWidth;
  await xdotool("key ctrl+equal");
  result.zoomIn = await zoomBecomes(1.2);
  await xdotool("key ctrl+minus");
  await xdotool("key ctrl+minus");
  result.zoomOut = await zoomBecomes(0.8);
  await xdotool("key ctrl+0");
  result.reset = await zoomBecomes(1);
  result.widthAtOne = await waitFor(() => window.innerWidth === width);
  result.ignoredWithoutControl = await (async () => {
    await xdotool("key alt+equal super+equal equal");
    await sleep(300);
    return near((await view()).zoom, 1);
  })();

  // The page's own wheel listener must not switch the Control-wheel zoom off.
  let pageWheels = 0;
  window.addEventListener("wheel", () => { pageWheels++; });
  const w = await mainWindow();
  await xdotool(`mousemove ${w.x + Math.floor(w.width / 2)} ${w.y + Math.floor(w.height / 2)}`);
  await xdotool("keydown ctrl click 4 keyup ctrl");
  result.wheelUp = await zoomBecomes(1.2);
  await xdotool("keydown ctrl click 5 keyup ctrl");
  result.wheelDown = await zoomBecomes(1);
  result.pageSawTheWheel = pageWheels >= 2;

  await xdotool("key ctrl+shift+i");
  result.inspectorShown = await waitFor(async () => (await view()).inspector);
  // The inspector may have taken the focus in a window of its own.
  await xdotool(`windowactivate --sync ${w.xid}`);
  await waitFor(() => document.hasFocus());
  await xdotool("key ctrl+shift+i");
  result.inspectorHidden = await waitFor(async () => !(await view()).inspector);

  for (let i = 0; i < 5; i++) await xdotool("key ctrl+equal");
  result.levelTwo = await zoomBecomes(2);
  result.width = width;
  result.widthAtTwo = window.innerWidth;
  sessionStorage.setItem("pagescripts_real_keys", JSON.stringify(result));
  location.reload();
  await new Promise(() => {});
}
const result = JSON.parse(saved);
sessionStorage.removeItem("pagescripts_real_keys");
result.halvedAtTwo = Math.abs(result.widthAtTwo * 2 - result.width) <= 2;
delete result.widthAtTwo;
result.viewBackAtOneAfterReload = await zoomBecomes(1);
result.widthBackAfterReload = await waitFor(() => window.innerWidth === result.width);
// Zoom in from whatever the new document shows must make the page narrower.
const before = window.innerWidth;
await xdotool("key ctrl+equal");
result.zoomInAfterReload = await zoomBecomes(1.2);
result.narrowerAfterZoomIn = await waitFor(() => window.innerWidth < before);
delete result.width;
return result;
