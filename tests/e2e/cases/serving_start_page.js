// The main page is the start page of the app origin; routes and missing files answer
// the start page too.
if (location.href !== "appshell://localhost/index.html") throw new Error("main page is " + location.href);
const start = await (await fetch("/index.html")).text();
const result = {};
for (const path of ["/lobby", "/assets/missing.js", "/", "/index", "/INDEX.HTML"]) {
  const response = await fetch(path);
  const body = await response.text();
  result[path] = {
    status: response.status,
    type: response.headers.get("content-type"),
    startPage: body === start,
  };
}
// A route shown in a frame renders the start page.
const frame = document.createElement("iframe");
frame.src = "/lobby";
await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
result.frameTitle = frame.contentDocument.title;
return result;
