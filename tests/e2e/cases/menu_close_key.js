// window manager: openbox
// Control-W, pressed from outside, closes the main window as its close button does:
// the close request, then its end, then the exit path (the last window is gone). The
// case never answers; menu_close_key.check.py reads what happened.
const end = Date.now() + 10000;
while (!document.hasFocus() && Date.now() < end) await sleep(20);
if (!document.hasFocus()) throw new Error("the window never got the focus");
await fetch("probe://localhost/xdotool?args=" + encodeURIComponent("key ctrl+w"));
await sleep(10000);
throw new Error("the window is still open");
