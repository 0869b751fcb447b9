// A window's listen and once receive the events sent to its label and those sent
// to every target, and nothing sent to another label; unlisten ends only its own.
const api = window.__APPSHELL__;
const current = api.window.getCurrentWindow();
const got = { listen: [], once: [], other: [] };

const unlisten = await current.listen("ev-w", (item) => got.listen.push(item.payload));
await current.once("ev-w-once", (item) => got.once.push(item.payload));
await new api.window.Window("other").listen("ev-w", (item) => got.other.push(item.payload));

await api.event.emit("ev-w", "to all");
await api.event.emitTo(current.label, "ev-w", "to this window");
await api.event.emitTo("other", "ev-w", "to another window");
await api.event.emit("ev-w-once", "first");
await api.event.emitTo(current.label, "ev-w-once", "second");
await waitFor(() => got.listen.length >= 2 && got.once.length >= 1 && got.other.length >= 2);
await sleep(300);
await unlisten();
await api.event.emit("ev-w", "after unlisten");
await waitFor(() => got.other.length >= 3);
await sleep(300);

return { label: current.label, ...got };
