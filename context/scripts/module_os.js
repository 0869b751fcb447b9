// The operating system's facts, read by page code without a command. The shell
// replaces the marker below with a JSON object of the running system's facts
// when the os module is registered.
Object.defineProperty(window, '__APPSHELL_OS_INTERNALS__', {
  value: __APPSHELL_OS_FACTS__,
  writable: false,
  enumerable: false,
  configurable: false,
});
