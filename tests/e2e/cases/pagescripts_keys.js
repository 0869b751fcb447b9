// fixture: pagescripts_dist
// Zoom keys (the Linux shortcut modifier is Control) and Control-wheel send the
// document's zoom level, clamped to 0.2 ... 10; Control-Shift-I toggles the inspector.
// Synthetic events: a unit-level check of the rules. Real presses from outside are
// in pagescripts_real_keys.
// The width at level 1, before any key sent a level.
const width = window.innerWidth;

function press(key, modifiers = { ctrlKey: true }, code = "") {
  window.dispatchEvent(new KeyboardEvent("keydown", Object.assign({ key, code, bubbles: true, cancelable: true }, modifiers)));
}
// The levels sent by what `act` does.
async function levels(act) {
  await sentCalls();
  act();
  return (await sentCalls()).filter((c) => c.cmd === "plugin:webview|set_webview_zoom").map((c) => c.args.value);
}
const near = (a, b) => Math.abs(a - b) < 1e-9;

const result = {};
const down = await levels(() => ["-", "-", "-"].forEach((key) => press(key)));
result.threeMinus = down.length === 3 && near(down[0], 0.8) && near(down[1], 0.6) && near(down[2], 0.4);
result.zero = await levels(() => press("0"));
result.plusAndEquals = (await levels(() => { press("="); press("+"); })).map((v) => Math.round(v * 10) / 10);
press("0");
const up = await levels(() => { for (let i = 0; i < 50; i++) press("="); });
result.topBound = { last: up.slice(-3), highest: Math.max(...up), count: up.length };
const low = await levels(() => { for (let i = 0; i < 60; i++) press("-"); });
result.bottomBound = { last: low.slice(-2), lowest: Math.min(...low), count: low.length };
result.ignored = await levels(() => {
  press("-", {});                     // no modifier
  press("-", { metaKey: true });      // Command's meta flag is not Control
  press("a");                         // another key
});

press("0");
const wheel = (deltaY, ctrlKey) => {
  const event = new WheelEvent("wheel", { deltaY, ctrlKey, bubbles: true, cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
};
let cancelled = [];
result.wheel = (await levels(() => { cancelled.push(wheel(-100, true), wheel(100, true), wheel(-100, false)); }))
  .map((v) => Math.round(v * 10) / 10);
result.wheelCancelled = cancelled;

// The granted zoom command reaches the web view: at level 2 the page is half as wide.
// Each wait is for the levels already sent, so no passing level counts.
press("0");
await sentCalls();
const atLevelOne = await waitFor(() => window.innerWidth === width, 4500);
for (let i = 0; i < 5; i++) press("=");
await sentCalls();
result.pageHalvedAtLevelTwo = atLevelOne && await waitFor(() => Math.abs(window.innerWidth * 2 - width) <= 2, 4500);
press("0");

// The inspector key, installed at DOMContentLoaded on the document.
await sentCalls();
const key = (modifiers) => document.dispatchEvent(new KeyboardEvent("keydown",
  Object.assign({ key: "i", code: "KeyI", bubbles: true, cancelable: true }, modifiers)));
key({ ctrlKey: true });                 // Shift missing
key({ shiftKey: true });                // Control missing
key({ metaKey: true, altKey: true });   // the macOS pair: not on Linux
key({ ctrlKey: true, shiftKey: true }); // both: toggles
result.inspector = (await sentCalls()).filter((c) => c.cmd.startsWith("plugin:webview|internal_toggle")).map((c) => c.cmd);
return result;
