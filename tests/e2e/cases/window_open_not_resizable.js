// A window opened with resizing disallowed cannot be resized: it tells the window
// manager that its smallest and largest size are its size. An ordinary one can be.
const windows = async () => (await fetch("probe://localhost/windows")).json();
const open = async (features) => {
  const before = new Set((await windows()).map((w) => w.id));
  if (!window.open("/frame.html", "", features)) throw new Error("window.open gave no window");
  const fresh = async () => (await windows()).find((w) => !before.has(w.id));
  if (!await waitFor(fresh)) throw new Error("no native window appeared for " + features);
  // Its size may come a little after the window itself.
  await waitFor(async () => { const w = await fresh(); return w.width === 400 && w.height === 300; });
  await sleep(300);
  return fresh();
};
const describe = (w) => ({
  resizable: w.resizable,
  size: [w.width, w.height],
  fixedSize: !!(w.sizeLimits && w.sizeLimits.min && w.sizeLimits.max &&
                w.sizeLimits.min[0] === w.sizeLimits.max[0] && w.sizeLimits.min[1] === w.sizeLimits.max[1] &&
                w.sizeLimits.max[0] === w.width && w.sizeLimits.max[1] === w.height),
});
const fixed = await open("width=400,height=300,resizable=no");
const free = await open("width=400,height=300");
return { fixed: describe(fixed), free: describe(free) };
