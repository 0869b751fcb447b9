// fixture: pagescripts_dist
// A link whose target is "_BLANK" is not taken by the link takeover: the request
// reaches the new-window policy, which opens a window. Its page comes from the
// shell's own loopback listener, so nothing leaves the machine.
async function probe(path) {
  return (await fetch("probe://localhost/" + path)).json();
}
const port = await window.__APPSHELL_INTERNALS__.invoke("start_server");
const before = (await probe("windows")).length;

let cancelled = null;
window.addEventListener("click", (event) => {
  cancelled = event.defaultPrevented;
});
const link = document.createElement("a");
link.href = "http://127.0.0.1:" + port + "/?code=capitals";
link.target = "_BLANK";
link.textContent = "sign in";
document.body.appendChild(link);
link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));

let after = before;
for (let i = 0; i < 250 && after === before; i++) {
  await sleep(20);
  after = (await probe("windows")).length;
}
return { port, cancelled, newWindows: after - before, opened: await probe("opened") };
