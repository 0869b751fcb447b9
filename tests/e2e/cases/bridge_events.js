// Listeners receive {event, payload, id} from the shell's emit_event and from the
// page's emit; nothing after unregisterListener; once fires once; targets filter.
const bridge = window.__APPSHELL_INTERNALS__;
const events = window.__APPSHELL__.event;
const warnings = [];
const warn = console.warn;
console.warn = (...args) => { warnings.push(args.join(" ")); };

const got = { a: [], b: [], once: [], main: [], other: [] };
// A listener id comes back as a number from the command itself.
const handler = bridge.transformCallback((item) => got.a.push(item));
const rawId = await bridge.invoke("plugin:event|listen", { event: "ev-a", target: { kind: "Any" }, handler });
if (typeof rawId !== "number") throw new Error("listener id is " + typeof rawId);

const unlistenB = await events.listen("ev-b", (item) => got.b.push(item));
await events.once("ev-once", (item) => got.once.push(item));
await events.listen("ev-t", (item) => got.main.push(item), { target: "main" });
await events.listen("ev-t", (item) => got.other.push(item), { target: "other" });

await bridge.invoke("probe_emit", { event: "ev-a", payload: { from: "shell" } });
await events.emit("ev-a", { from: "page" });
await events.emit("ev-b", 1);
await events.emit("ev-once", "first");
await events.emit("ev-once", "second");
await events.emitTo("main", "ev-t", "to main");
await events.emitTo("other", "ev-t", "to other");
await events.emit("ev-t", "to all");
await waitFor(() => got.a.length >= 2 && got.b.length >= 1 && got.once.length >= 1 &&
                    got.main.length >= 2 && got.other.length >= 2);
await sleep(300);

// The page drops the handler; the registry entry stays; later events reach nobody.
__APPSHELL_EVENT_INTERNALS__.unregisterListener("ev-a", rawId);
const entryStays = bridge.listeners["ev-a"][rawId] !== undefined;
await bridge.invoke("probe_emit", { event: "ev-a", payload: "after unregister" });
await unlistenB();
await events.emit("ev-b", 2);
const unregisteredWarnings = () =>
  warnings.filter((w) => w.includes("no callback is registered under the id " + handler + ";")).length;
await waitFor(() => unregisteredWarnings() >= 1);
await sleep(300);
console.warn = warn;

return {
  a: got.a.map((item) => ({ ...item, id: item.id === rawId })),
  b: got.b.map((item) => item.payload),
  once: got.once.map((item) => item.payload),
  main: got.main.map((item) => item.payload),
  other: got.other.map((item) => item.payload),
  entryStays,
  // The event after unregisterListener found no handler (the shell had not been told).
  unregisteredWarnings: unregisteredWarnings(),
};
