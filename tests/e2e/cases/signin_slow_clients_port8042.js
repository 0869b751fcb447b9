// A sign-in that slow and foreign clients cannot block or plant: the peer keeps a
// silent connection and a half-sent head open and sends a Full-Url and an /exit
// under a foreign Host (a rebinding page's requests); the page's cancel still
// stops the listener and resolves, start_server then binds again at once, and the
// real browser's sign-in, beside another silent connection, gives exactly one
// "redirect_uri" with the real address.
const bridge = window.__APPSHELL_INTERNALS__;
const events = window.__APPSHELL__.event;

const received = [];
await events.listen("redirect_uri", (item) => received.push(item));
const first = await bridge.invoke("start_server", {});
// The peer connects its slow clients and sends the foreign requests meanwhile.
await sleep(2000);
const cancelled = await bridge.invoke("plugin:oauth|cancel", { port: 8042 }).then(() => "resolved", (e) => String(e));
const second = await bridge.invoke("start_server", {}).catch((e) => String(e));

const deadline = Date.now() + 30000;
while (received.length === 0 && Date.now() < deadline) await sleep(50);
await sleep(500);
return { first, cancelled, second, events: received.map((item) => item.payload) };
