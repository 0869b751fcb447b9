// Put before every case's body by shell-probe.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Polls `condition` for at most `ms`: a loaded machine answers late.
async function waitFor(condition, ms = 10000) {
  const end = Date.now() + ms;
  while (!(await condition()) && Date.now() < end) await sleep(20);
  return condition();
}
// The shown dialog titled `title` as the probe lists it ({id, title, kind}), or null if
// none shows within `ms`: a run's first file chooser is slow to build under load.
async function dialogTitled(title, ms = 20000) {
  const listed = async () => (await (await fetch("probe://localhost/dialogs")).json()).find((d) => d.title === title);
  return (await waitFor(listed, ms)) ?? null;
}

// The transport's requests are out of the page's reach, so the shell's probe lists
// every call that reached it; a marker call closes each batch (calls arrive in the
// order they were sent).
let seenCalls = 0;
async function sentCalls() {
  const mark = Math.random();
  await window.__APPSHELL_INTERNALS__.invoke("probe_echo", { mark });
  const calls = await (await fetch("probe://localhost/calls")).json();
  const batch = calls.slice(seenCalls);
  seenCalls = calls.length;
  const end = batch.findIndex(([cmd, args]) => cmd === "probe_echo" && args && args.mark === mark);
  return batch.slice(0, end).map(([cmd, args]) => ({ cmd, args }));
}
