// What the bridge's page scripts need from a browser page, in a bare JavaScript
// engine: recorded instead of done. `page` holds everything a test looks at.
var window = globalThis;
var page = { logs: [], posted: [], requests: [], responses: [], randoms: [] };
var console = {
  warn: function () { page.logs.push(['warn', Array.prototype.join.call(arguments, ' ')]); },
  error: function () { page.logs.push(['error', Array.prototype.join.call(arguments, ' ')]); },
  log: function () {},
};
// The web process's channel of a top-level document.
window.__APPSHELL_NATIVE__ = {
  post: function (handler, text) { page.posted.push(handler === 'ipc' ? text : [handler, text]); },
  stamp: function (text) { return text + '.proof'; },
};
// Ids come from page.randoms first (to force collisions), then from a counter.
var nextRandom = 1000;
window.crypto = {
  getRandomValues: function (array) {
    array[0] = page.randoms.length ? page.randoms.shift() : nextRandom++;
    return array;
  },
};
class Headers {
  constructor(init) {
    this.map = new Map();
    if (init instanceof Headers) init.forEach((v, k) => this.set(k, v));
    else if (init) for (const k of Object.keys(init)) this.set(k, init[k]);
  }
  set(name, value) { this.map.set(String(name).toLowerCase(), String(value)); }
  get(name) { const v = this.map.get(String(name).toLowerCase()); return v === undefined ? null : v; }
  forEach(f) { this.map.forEach((v, k) => f(v, k)); }
}
window.Headers = Headers;
// page.responses: {status, type, body} answered in order; {fail: true} rejects. As the
// browser's own, it uses nothing that page code could replace later.
const keysOf = Object.keys;
window.fetch = function (url, init) {
  const body = init.body instanceof Uint8Array ? Array.from(init.body) : init.body;
  // No prototype, so that only the bridge's own code is under test.
  const headers = Object.create(null);
  for (const k of keysOf(init.headers)) headers[k.toLowerCase()] = String(init.headers[k]);
  page.requests.push({ url: String(url), method: init.method, headers, body });
  const r = page.responses.shift() || { status: 200, type: 'application/json', body: 'null' };
  if (r.fail) return Promise.reject(new TypeError('Load failed'));
  return Promise.resolve(new Response(r));
};
class Response {
  constructor(r) { this.r = r; }
  get status() { return this.r.status; }
  get headers() { return new Headers({ 'Content-Type': this.r.type }); }
  json() { return Promise.resolve(JSON.parse(this.r.body)); }
  text() { return Promise.resolve(this.r.body); }
  arrayBuffer() { return Promise.resolve(new Uint8Array(this.r.body).buffer); }
}
window.Response = Response;
