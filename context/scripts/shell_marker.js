// Marks the page as running inside the shell and creates the bridge object.
Object.defineProperty(window, 'isAppShell', { value: true });
if (!('__APPSHELL_INTERNALS__' in window)) {
  Object.defineProperty(window, '__APPSHELL_INTERNALS__', { value: { plugins: {} } });
}
