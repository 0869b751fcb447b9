// probe args: from peer
// A host whose certificate the system's store does not trust: curl's message.
const invoke = window.__APPSHELL_INTERNALS__.invoke;
try {
  await invoke("plugin:updater|check", { target: "s204" });
} catch (error) {
  return { rejected: String(error) };
}
throw new Error("the check against an untrusted host succeeded");
