// A user who may not write the bundle's folder: the verified archive reaches the
// authoriser, which refuses (run_case.sh checks that the old bundle stayed).
const updater = window.__APPSHELL__.updater;
const release = await updater.check({ target: "release" });
const size = JSON.parse(release.body).size;
const events = [];
const installed = await release.downloadAndInstall((e) => events.push(e)).then(
  (value) => ({ resolved: value }), (error) => ({ rejected: String(error) }));
const progress = events.filter((e) => e.event === "Progress");
return {
  installed,
  contentLength: events[0].data.contentLength === size,
  sumIsTheArchive: progress.reduce((sum, e) => sum + e.data.chunkLength, 0) === size,
  finished: events[events.length - 1].event,
};
