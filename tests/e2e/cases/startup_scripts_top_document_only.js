// The start-up list runs once in the top-level document and never in a frame.
const frame = document.createElement("iframe");
frame.src = "/frame.html";
await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
return {
  top: window.__PROBE_STARTUP_RUNS__,
  frame: frame.contentWindow.__PROBE_STARTUP_RUNS__ === undefined ? "none" : frame.contentWindow.__PROBE_STARTUP_RUNS__,
  frameLoaded: frame.contentDocument.title,
};
