// window manager: openbox
// Control-Q, pressed from outside, ends the application through its exit path. The
// case never answers; menu_quit_key.check.py reads what happened.
const end = Date.now() + 10000;
while (!document.hasFocus() && Date.now() < end) await sleep(20);
if (!document.hasFocus()) throw new Error("the window never got the focus");
await fetch("probe://localhost/xdotool?args=" + encodeURIComponent("key ctrl+q"));
await sleep(10000);
throw new Error("the application is still running");
