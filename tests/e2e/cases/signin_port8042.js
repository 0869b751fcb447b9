// A desktop sign-in: the page starts the loopback listener and subscribes to
// "redirect_uri"; the peer script plays the browser with curl (the provider's
// redirect, then the success page's callback with Full-Url). The page must receive
// the captured address exactly once.
const bridge = window.__APPSHELL_INTERNALS__;
const events = window.__APPSHELL__.event;

const received = [];
await events.listen("redirect_uri", (item) => received.push(item));
const port = await bridge.invoke("start_server", { ignored: true });

// The peer waits for the listener, so it can only start its requests now.
const deadline = Date.now() + 30000;
while (received.length === 0 && Date.now() < deadline) await sleep(50);
// A second event would arrive within this time if the listener sent two.
await sleep(500);

return {
  port,
  portType: typeof port,
  events: received.map((item) => ({ event: item.event, payload: item.payload, idType: typeof item.id })),
};
