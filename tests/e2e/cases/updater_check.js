// probe args: from peer
// "plugin:updater|check" from the page against a local HTTPS update host (the peer),
// whose scenario each check picks with its `target` word.
const updater = window.__APPSHELL__.updater;
const invoke = window.__APPSHELL_INTERNALS__.invoke;
function outcome(promise) {
  return promise.then((value) => ({ resolved: value }), (error) => ({ rejected: String(error) }));
}
const check = (options) => outcome(invoke("plugin:updater|check", options));

const results = {};
// An endpoint answering 204 ends the check; the host fails the case if the second is asked.
results.noContent = await check({ target: "s204" });
// 404 from the first endpoint, a manifest from the second.
const offered = await check({ target: "s404" });
results.afterNotFound = offered;
results.keyOrder = offered.resolved ? Object.keys(offered.resolved) : null;
results.rawKeyOrder = offered.resolved ? Object.keys(offered.resolved.rawJson) : null;
results.sameVersion = await check({ target: "same" });
results.olderVersion = await check({ target: "older" });
const downgrade = await check({ target: "older", allowDowngrades: true });
results.olderWithDowngrades = downgrade.resolved ? downgrade.resolved.version : downgrade;
// No target: the linux keys are tried, and a manifest without them fails although older.
results.noPlatformEntry = await check({});

// The page's headers reach the host; its Accept replaces the default one.
async function seenHeaders(options) {
  const answer = await updater.check(Object.assign({ target: "headers" }, options));
  const seen = JSON.parse(answer.body);
  return { accept: seen["accept"], probe: seen["x-probe"] || null, userAgent: seen["user-agent"] };
}
results.defaultAccept = await seenHeaders({});
results.pageAccept = await seenHeaders({ headers: { Accept: "application/vnd.test+json", "X-Probe": "p" } });

// A host that never answers: each endpoint ends at the time limit with curl's message.
// Six such checks at once hold no task of the runtime: a check started after them
// answers while they all still wait.
const hanging = [];
let hangingEnded = 0;
for (let i = 0; i < 6; i++) {
  const start = performance.now();
  hanging.push(check({ target: "hang", timeout: 1500 }).then((r) => {
    hangingEnded++;
    return Object.assign(r, { ms: performance.now() - start });
  }));
}
const quick = await check({ target: "s204" });
results.quickBesideHanging = { quick, hangingEndedBefore: hangingEnded };
const timedOut = await Promise.all(hanging);
results.timeouts = timedOut.map((r) => ({
  curlMessage: /^Operation timed out after \d+ milliseconds with 0 bytes received$/.test(r.rejected),
  // two endpoints of 1.5 s each, well before the runtime's own limit
  inTime: r.ms >= 2900 && r.ms < 10000,
}));

// The rid names the PendingUpdate in this web view's resource table.
const update = await updater.check({ target: "s404" });
results.ridDiffers = update.rid !== offered.resolved.rid;
results.closeOnce = await outcome(update.close());
results.closeAgain = (await outcome(update.close())).rejected === "The resource id " + update.rid + " is invalid.";

results.lastCall = await check({ target: "done" });
return results;
