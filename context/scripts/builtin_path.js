// The separators that the path namespace reads without a command.
Object.defineProperty(window.__APPSHELL_INTERNALS__.plugins, 'path', {
  value: { sep: '/', delimiter: ':' },
  writable: false,
  enumerable: false,
  configurable: false,
});
