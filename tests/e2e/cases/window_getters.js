// window manager: openbox
// probe args: from peer
// The window getters of the page namespace in the real window, checked against the
// X server and the window manager: the content's origin after a move from outside,
// the pointer, the monitors, the theme of the desktop's GTK settings (written by the
// peer), the always-on-top state, and the closable, maximizable and enabled flags
// with what the window tells the window manager and what that then allows.
// activityName and sceneIdentifier belong to other platforms.
const api = window.__APPSHELL__;
const probe = async (path) => (await fetch("probe://localhost" + path)).json();
const run = async (program, args) => {
  const done = await probe(`/run?program=${program}&args=${encodeURIComponent(args)}`);
  if (!done.exited) throw new Error(`${program} ${args} failed: ${JSON.stringify(done)}`);
  return done.stdout;
};
const rejection = (promise) => promise.then((v) => "(resolved " + JSON.stringify(v) + ")", (e) => String(e));
const isPosition = (p) => Number.isInteger(p.x) && Number.isInteger(p.y);
const isMonitor = (m) =>
  m !== null && typeof m.name === "string" && isPosition(m.position) && Number.isInteger(m.size.width) &&
  Number.isInteger(m.size.height) && typeof m.scaleFactor === "number";

const current = api.window.getCurrentWindow();
const main = async () => (await probe("/windows")).find((w) => w.main);
if (!await waitFor(async () => (await main()) && (await main()).xid !== 0)) throw new Error("no main window");
const xid = (await main()).xid;
if (!await waitFor(() => document.hasFocus())) throw new Error("the window never got the focus");

// The content's origin as the X server has it, after a move from outside (xdotool's
// getwindowgeometry adds the frame's offset twice; xwininfo reports it as it is).
const geometry = async () => {
  const text = await run("xwininfo", `-id ${xid}`);
  const coordinate = (axis) => Number(text.match(new RegExp(`Absolute upper-left ${axis}: +(-?\\d+)`))[1]);
  return { x: coordinate("X"), y: coordinate("Y") };
};
const samePlace = async () => {
  const inner = await current.innerPosition();
  const outside = await geometry();
  return inner.x === outside.x && inner.y === outside.y;
};
const innerBefore = await current.innerPosition();
await run("xdotool", `windowmove ${xid} 237 161`);
const moved = await waitFor(async () => {
  const p = await current.innerPosition();
  return (p.x !== innerBefore.x || p.y !== innerBefore.y) && samePlace();
});
const inner = await current.innerPosition();

// The pointer, put in place from outside, and the monitor under it.
await run("xdotool", "mousemove 321 234");
await waitFor(async () => { const c = await api.window.cursorPosition(); return c.x === 321 && c.y === 234; });
const cursor = await api.window.cursorPosition();
const monitors = await api.window.availableMonitors();
const primary = await api.window.primaryMonitor();
const underCursor = await api.window.monitorFromPoint(cursor.x, cursor.y);
const screenEdges = [
  await api.window.monitorFromPoint(0, 0),
  await api.window.monitorFromPoint(1919, 1079),
  await api.window.monitorFromPoint(1920, 0),
  await api.window.monitorFromPoint(0, 1080),
  await api.window.monitorFromPoint(-1, 0),
].map((m) => (m === null ? null : m.name === monitors[0].name));

// Always on top: not asked for by the main window, and not kept above by the window manager.
const onTop = await current.isAlwaysOnTop();
const stateAbove = (await run("xprop", `-id ${xid} _NET_WM_STATE`)).includes("_NET_WM_STATE_ABOVE");

// The window's flags, and what the window manager is told and offers for them. The
// close function is told in the Motif hints (flags, functions, ...: with the "all"
// bit 0x1 set, the bits named are the ones taken away); openbox reads those hints
// its own way and keeps offering Close, so its allowed actions show only maximize.
const allowed = async () => {
  const hints = (await run("xprop", `-id ${xid} _MOTIF_WM_HINTS`)).match(/= (0x[0-9a-f]+), (0x[0-9a-f]+)/);
  const [flags, functions] = hints ? [Number(hints[1]), Number(hints[2])] : [0, 0];
  const close = !(flags & 0x1) || Boolean(functions & 0x1) !== Boolean(functions & 0x20);
  const actions = await run("xprop", `-id ${xid} _NET_WM_ALLOWED_ACTIONS`);
  return { close, maximize: actions.includes("_NET_WM_ACTION_MAXIMIZE_HORZ") };
};
const flags = async () => ({
  closable: await current.isClosable(),
  maximizable: await current.isMaximizable(),
  minimizable: await current.isMinimizable(),
  enabled: await current.isEnabled(),
});
const flagsBefore = await flags();
const allowedBefore = await allowed();
const id = (await main()).id;
await probe(`/window-flags?id=${id}&resizable=0&deletable=0&sensitive=0`);
const flagsAfter = await flags();
await waitFor(async () => { const a = await allowed(); return !a.close && !a.maximize; });
const allowedAfter = await allowed();

return {
  windows: (await api.window.getAllWindows()).map((w) => w.label),
  innerPosition: { type: inner.type, integers: isPosition(inner), moved, sameAsTheXServer: await samePlace() },
  cursor,
  monitors: {
    allWellFormed: monitors.length > 0 && monitors.every(isMonitor),
    primaryIsListed: isMonitor(primary) && monitors.some((m) => JSON.stringify(m) === JSON.stringify(primary)),
    underCursorIsTheScreen: isMonitor(underCursor) && underCursor.name === monitors[0].name &&
      underCursor.size.width === 1920 && underCursor.size.height === 1080,
    screenEdges,
  },
  theme: await current.theme(),
  alwaysOnTop: { getter: onTop, stateAbove },
  flags: { before: flagsBefore, after: flagsAfter },
  windowManager: { before: allowedBefore, after: allowedAfter },
  elsewhere: [await rejection(current.activityName()), await rejection(current.sceneIdentifier())],
};
