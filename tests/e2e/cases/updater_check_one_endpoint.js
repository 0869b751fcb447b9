// probe args: from peer
// One endpoint that answers 404: the check fails with the fixed text.
const invoke = window.__APPSHELL_INTERNALS__.invoke;
function outcome(promise) {
  return promise.then((value) => ({ resolved: value }), (error) => ({ rejected: String(error) }));
}
const notFound = await outcome(invoke("plugin:updater|check", { target: "missing" }));
const lastCall = await outcome(invoke("plugin:updater|check", { target: "done" }));
return { notFound, lastCall };
