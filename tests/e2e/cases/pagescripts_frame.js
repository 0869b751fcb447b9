// fixture: pagescripts_dist
// A frame gets none of the start-up scripts, whatever its origin, and cannot call the
// shell: an attempt without the bridge's per-run key opens nothing.
async function opened() {
  return (await fetch("probe://localhost/opened")).json();
}

// What a frame's document reports about itself; it also tries both transports of the
// bridge by hand, with a made-up key.
const probe = `
  const names = ["isAppShell", "__APPSHELL__", "__APPSHELL_IIFE__", "__APPSHELL_INTERNALS__",
                 "__APPSHELL_OS_INTERNALS__", "__APPSHELL_EVENT_INTERNALS__", "__APPSHELL_PLUGIN_SHELL__", "ipc"];
  const found = names.filter((name) => name in window);
  const call = { cmd: "plugin:shell|open", callback: 1, error: 2, payload: { path: "https://example.com/from-frame" },
                 options: { headers: {} }, invokeKey: "00000000000000000000" };
  try {
    window.webkit.messageHandlers.ipc.postMessage(JSON.stringify(call));
  } catch (e) {}
  fetch("ipc://localhost/" + encodeURIComponent(call.cmd), {
    method: "POST", body: JSON.stringify(call.payload),
    headers: { "Content-Type": "application/json", "Appshell-Callback": "1", "Appshell-Error": "2",
               "Appshell-Invoke-Key": call.invokeKey },
  }).catch(() => {});
  parent.postMessage({ found, alertIsNative: String(window.alert).includes("[native code]") }, "*");
`;

async function inFrame(setUp) {
  const frame = document.createElement("iframe");
  const report = new Promise((resolve) => {
    window.addEventListener("message", function once(event) {
      if (event.source !== frame.contentWindow) return;
      window.removeEventListener("message", once);
      resolve(event.data);
    });
  });
  setUp(frame);
  document.body.appendChild(frame);
  return report;
}

const result = {};
// A frame of another origin, as the sign-in page's captcha frame is.
result.otherOrigin = await inFrame((frame) => {
  frame.src = "data:text/html," + encodeURIComponent("<script>" + probe + "</scr" + "ipt>");
});
// A frame of the shell's own origin.
result.ownOrigin = await inFrame((frame) => {
  frame.src = "/frame.html";
  frame.addEventListener("load", () => {
    const script = frame.contentDocument.createElement("script");
    script.textContent = probe;
    frame.contentDocument.body.appendChild(script);
  });
});

// The page itself can open an address; by the time its call is answered, the frames'
// attempts have long been received.
await sleep(500);
await window.__APPSHELL__.shell.open("https://example.com/from-page");
result.opened = await opened();
return result;
