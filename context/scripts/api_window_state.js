// Script API of the window-state module.
var __APPSHELL_PLUGIN_WINDOW_STATE__ = (function () {
  'use strict';

  const StateFlags = Object.freeze({
    SIZE: 1,
    POSITION: 2,
    MAXIMIZED: 4,
    VISIBLE: 8,
    DECORATIONS: 16,
    FULLSCREEN: 32,
    ALL: 63,
  });

  // Through the core's invoke, which page mocks answer, when the core API is there.
  function invoke(command, args) {
    const api = window.__APPSHELL__;
    return api ? api.core.invoke(command, args) : window.__APPSHELL_INTERNALS__.invoke(command, args);
  }

  async function saveWindowState(flags) {
    return invoke('plugin:window-state|save_window_state', { flags });
  }

  async function restoreState(label, flags) {
    return invoke('plugin:window-state|restore_state', { label, flags });
  }

  async function restoreStateCurrent(flags) {
    const api = window.__APPSHELL__;
    const label = api ? api.core.currentWindowLabel() : window.__APPSHELL_INTERNALS__.metadata.currentWindow.label;
    return restoreState(label, flags);
  }

  async function filename() {
    return invoke('plugin:window-state|filename');
  }

  return { StateFlags, filename, restoreState, restoreStateCurrent, saveWindowState };
})();

if (window.__APPSHELL__) {
  Object.defineProperty(window.__APPSHELL__, 'windowState', { value: __APPSHELL_PLUGIN_WINDOW_STATE__ });
}
