// Channel items arrive in any order; the channel hands messages out by index and
// closes once the end index is reached.
const bridge = window.__APPSHELL_INTERNALS__;
const { Channel } = window.__APPSHELL__.core;
const seen = [];
const channel = new Channel((message) => seen.push(message));
const steps = [];
const step = (item) => {
  bridge.runCallback(channel.id, item);
  steps.push({ seen: seen.slice(), open: bridge.callbacks.has(channel.id) });
};
step({ message: "m1", index: 1 });
step({ message: "m0", index: 0 });
step({ end: true, index: 3 });
step({ message: "m2", index: 2 });

// An end item that arrives when nothing is outstanding closes at once; the handler
// can be replaced later.
const second = new Channel();
const late = [];
second.onmessage = (message) => late.push(message);
bridge.runCallback(second.id, { message: new Uint8Array([5]).buffer, index: 0 });
bridge.runCallback(second.id, { end: true, index: 1 });

return {
  steps,
  serialised: JSON.stringify({ onEvent: channel }) === JSON.stringify({ onEvent: "__CHANNEL__:" + channel.id }),
  late: late.map((m) => Array.from(new Uint8Array(m))),
  secondOpen: bridge.callbacks.has(second.id),
};
