// Routing of page calls: grants, the shell's own commands, and the forms of results.
const bridge = window.__APPSHELL_INTERNALS__;
async function rejection(promise) {
  try {
    await promise;
  } catch (e) {
    return e;
  }
  throw new Error("expected a rejection");
}
function bytes(buffer) {
  if (!(buffer instanceof ArrayBuffer)) throw new Error("not an ArrayBuffer: " + String(buffer));
  return Array.from(new Uint8Array(buffer));
}
const r = {};
r.notGranted = await rejection(bridge.invoke("plugin:dialog|message", { message: "hi" }));
r.missingModule = await rejection(bridge.invoke("plugin:nosuch|thing"));
r.granted = await bridge.invoke("plugin:event|emit", { event: "nobody-listens", payload: 1 });
r.unknownShellCommand = await rejection(bridge.invoke("start_serverx"));
r.capitalP = await rejection(bridge.invoke("Plugin:event|emit", { event: "e" }));
r.json = await bridge.invoke("probe_echo", { n: 1, list: [true, null, "é"], nested: { a: "b" } });
r.defaultArgs = await bridge.invoke("probe_echo");
r.text = await bridge.invoke("probe_text", { text: "plain ✓ text" });
// Bytes both ways, from every byte form of the payload.
r.bytesFromUint8 = bytes(await bridge.invoke("probe_echo_bytes", new Uint8Array([0, 1, 254, 255])));
r.bytesFromBuffer = bytes(await bridge.invoke("probe_echo_bytes", new Uint8Array([7, 8]).buffer));
r.bytesFromView = bytes(await bridge.invoke("probe_echo_bytes", new DataView(new Uint8Array([1, 2, 3, 4]).buffer, 1, 2)));
r.bytesFromArray = bytes(await bridge.invoke("probe_echo_bytes", [9, 10, 11]));
const big = new Uint8Array(await bridge.invoke("probe_echo_bytes", { size: 1 << 20 }));
r.bigBytesIntact = big.length === 1 << 20 && big.every((b, i) => b === i % 251);
// Callbacks of settled calls are gone: nothing is left registered.
r.callbacksLeft = bridge.callbacks.size;
return r;
