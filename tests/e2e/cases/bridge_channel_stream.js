// A command streams on a channel: small messages inline, large ones (JSON and bytes)
// fetched by the page with a request of its own; a failed fetch leaves the channel
// waiting at that index.
const bridge = window.__APPSHELL_INTERNALS__;
const { Channel } = window.__APPSHELL__.core;

const errors = [];
const error = console.error;
console.error = (...args) => { errors.push(args.join(" ")); };

function describe(message) {
  if (message instanceof ArrayBuffer) {
    const b = new Uint8Array(message);
    return { bytes: b.length, intact: b.every((x, i) => x === i % 251) };
  }
  return typeof message === "string" && message.length > 100 ? { text: message.length } : message;
}

const bigText = "x".repeat(20000);
const received = [];
let closed;
const done = new Promise((resolve) => { closed = resolve; });
const channel = new Channel((message) => received.push(describe(message)));
await bridge.invoke("probe_channel", {
  channel,
  messages: [{ json: { n: 0 } }, { bytes: 100000 }, { json: bigText }, { bytes: 10 }, { json: "last" }],
});
await waitFor(() => received.length >= 5 && !bridge.callbacks.has(channel.id));
const first = { received, closed: !bridge.callbacks.has(channel.id) };

// Now the large message is gone from the shell before the page fetches it.
const held = [];
const waiting = new Channel((message) => held.push(describe(message)));
await bridge.invoke("probe_channel", {
  channel: waiting,
  messages: [{ json: "before" }, { bytes: 50000, lost: true }, { json: "after" }],
});
const fetchErrors = () =>
  errors.filter((e) => e.includes("channel " + waiting.id) && e.includes("could not be fetched")).length;
await waitFor(() => held.length >= 1 && fetchErrors() >= 1);
await sleep(500);
console.error = error;
return {
  first,
  failed: {
    held,
    stillOpen: bridge.callbacks.has(waiting.id),
    consoleErrors: fetchErrors(),
  },
};
