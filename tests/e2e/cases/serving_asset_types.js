// Every file of the fixture, fetched from the page, comes with the content type that
// serving gives it: by content where the sniffer knows the format, else by ending.
const paths = [
  "/index.html",
  "/frame.html",
  "/assets/index-a7h0sjZ0.js",
  "/assets/index-m2kvFNVJ.css",
  "/static/android-chrome-192x192.png",
  "/static/apple-touch-icon.png",
  "/static/favicon-32x32.png",
  "/static/favicon.ico",
  "/static/browserconfig.xml",
  "/static/oembed.json",
  "/static/safari-pinned-tab.svg",
  "/static/site.webmanifest",
];
const result = {};
for (const path of paths) {
  const response = await fetch(path);
  const body = new Uint8Array(await response.arrayBuffer());
  if (body.length === 0) throw new Error(path + " answered an empty body");
  result[path] = response.status + " " + response.headers.get("content-type");
}
return result;
