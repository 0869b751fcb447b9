// What the bridge's page scripts need from a browser page, in a bare JavaScript
// engine: recorded instead of done. `page` holds everything a test looks at.
var window = globalThis;
var page = { logs: [], posted: [], requests: [], responses: [], randoms: [] };
var console = {
  warn: function () { page.logs.push(['warn', Array.prototype.join.call(arguments, ' ')]); },
  error: function () { page.logs.push(['error', Array.prototype.join.call(arguments, ' ')]); },
  log: function () {},
};
window.webkit = { messageHandlers: { ipc: { postMessage: function (m) { page.posted.push(m); } } } };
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
// page.responses: {status, type, body} answered in order; {fail: true} rejects.
window.fetch = function (url, init) {
  const body = init.body instanceof Uint8Array ? Array.from(init.body) : init.body;
  // No prototype, so that only the bridge's own code is under test.
  const headers = Object.create(null);
  new Headers(init.headers).forEach((v, k) => { headers[k] = v; });
  page.requests.push({ url: String(url), method: init.method, headers, body });
  const r = page.responses.shift() || { status: 200, type: 'application/json', body: 'null' };
  if (r.fail) return Promise.reject(new TypeError('Load failed'));
  return Promise.resolve({
    status: r.status,
    headers: new Headers({ 'Content-Type': r.type }),
    json: () => Promise.resolve(JSON.parse(r.body)),
    text: () => Promise.resolve(r.body),
    arrayBuffer: () => Promise.resolve(new Uint8Array(r.body).buffer),
  });
};
