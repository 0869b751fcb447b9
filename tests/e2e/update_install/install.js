// The page's update road against the local update host: check, then the archive
// downloaded with progress on a channel, verified and installed (run_case.sh checks
// the bundle afterwards).
const updater = window.__APPSHELL__.updater;
const invoke = window.__APPSHELL_INTERNALS__.invoke;
function outcome(promise) {
  return promise.then((value) => ({ resolved: value }), (error) => ({ rejected: String(error) }));
}

// What the channel carried: its kinds in order, the announced length, the pieces' sum,
// and the written form of the first messages.
function summary(events, size) {
  const kinds = events.map((e) => e.event);
  const progress = events.filter((e) => e.event === "Progress");
  return {
    startedFirst: kinds[0] === "Started",
    finishedLast: kinds[kinds.length - 1] === "Finished" && kinds.indexOf("Finished") === kinds.length - 1,
    onlyProgressBetween: kinds.slice(1, -1).every((k) => k === "Progress"),
    pieces: progress.length > 1,
    sumIsTheArchive: progress.reduce((sum, e) => sum + e.data.chunkLength, 0) === size,
    // null when the host announced none, else whether it is the archive's size
    contentLength: events[0].data.contentLength === null ? null : events[0].data.contentLength === size,
    startedKeys: events[0] ? Object.keys(events[0]) : null,
    progressText: events[1] ? /^\{"event":"Progress","data":\{"chunkLength":\d+\}\}$/.test(JSON.stringify(events[1])) : false,
    finishedText: events.length ? JSON.stringify(events[events.length - 1]) : null,
  };
}

const results = {};

const missing = await updater.check({ target: "missing" });
const missingEvents = [];
results.notFound = await outcome(missing.downloadAndInstall((e) => missingEvents.push(e)));
results.notFoundEvents = missingEvents.length;

results.unknownRid = await outcome(
  invoke("plugin:updater|download_and_install", { rid: 4000000000, onEvent: new window.__APPSHELL__.core.Channel() }));

// Without Content-Length: the bytes kept by "download", then "install".
const chunked = await updater.check({ target: "chunked" });
const chunkedEvents = [];
const bytesRid = await chunked.download((e) => chunkedEvents.push(e));
results.chunkedBytesRid = typeof bytesRid === "number";
results.chunked = summary(chunkedEvents, JSON.parse(chunked.body).size);
results.chunkedInstall = await outcome(chunked.install());

// With Content-Length: download_and_install.
const release = await updater.check({ target: "release" });
const size = JSON.parse(release.body).size;
const events = [];
results.installed = await outcome(release.downloadAndInstall((e) => events.push(e)));
results.release = summary(events, size);
return results;
