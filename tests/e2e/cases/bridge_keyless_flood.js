// A window that a page opened floods the ipc scheme with 2,000 keyless 1 MiB calls.
// None is carried out or answered; the shell holds at most 64 of them for the window
// (the oldest beyond that fail at once), and once the window is closed the shell's
// resident memory is back within 50 MiB of where it started.
// bridge_keyless_flood.check.py counts the error-stream lines: one for the document.
const residentKib = async () => (await fetch("probe://localhost/rss")).json();
const popup = window.open("appshell://localhost/frame.html", "_blank");
// Its first document is the empty one a new window starts with; wait for the page.
await waitFor(() => popup.location.pathname === "/frame.html" && popup.document.readyState === "complete");
const before = await residentKib();

const body = new Uint8Array(1 << 20);
const waves = 20, perWave = 100, held = 64;
let answered = 0, failed = 0, peak = before;
for (let wave = 1; wave <= waves; wave++) {
  for (let i = 0; i < perWave; i++) {
    popup.fetch("ipc://localhost/probe_emit", { method: "POST", body,
      headers: { "Appshell-Callback": "1", "Appshell-Error": "2", "Content-Type": "application/json" } })
      .then(() => { answered += 1; }, () => { failed += 1; });
  }
  // Every request but the newest 64 fails as soon as the next ones arrive.
  await waitFor(() => failed >= wave * perWave - held, 30000);
  peak = Math.max(peak, await residentKib());
}
const failedWhileOpen = failed;
popup.close();
await waitFor(() => failed >= waves * perWave, 10000);
await sleep(500);
const after = await residentKib();
const record = { sent: waves * perWave, failedWhileOpen, failedOnceClosed: failed, answered,
                 grewKib: after - before, peakGrewKib: peak - before };
if (answered !== 0) throw new Error("keyless calls were answered: " + JSON.stringify(record));
if (failedWhileOpen !== waves * perWave - held) throw new Error("more or fewer than 64 held: " + JSON.stringify(record));
if (failed !== waves * perWave) throw new Error("held calls outlived their window: " + JSON.stringify(record));
if (after - before >= 50 * 1024) throw new Error("resident memory grew by 50 MiB or more: " + JSON.stringify(record));
return record;
