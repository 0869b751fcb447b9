// Script API of the dialog module: native message boxes and file choosers.
var __APPSHELL_PLUGIN_DIALOG__ = (function () {
  'use strict';

  // Through the core's invoke, which page mocks answer, when the core API is there.
  function invoke(command, args) {
    const api = window.__APPSHELL__;
    return api ? api.core.invoke(command, args) : window.__APPSHELL_INTERNALS__.invoke(command, args);
  }

  // `options` is a title text or { title, kind, okLabel, cancelLabel }.
  function messageArgs(text, options, buttons) {
    const opts = typeof options === 'string' ? { title: options } : options || {};
    let chosen = buttons;
    if (opts.okLabel !== undefined || opts.cancelLabel !== undefined) {
      chosen = { ok: opts.okLabel, cancel: buttons === 'Ok' ? undefined : opts.cancelLabel };
    }
    return { message: String(text), title: opts.title, kind: opts.kind, buttons: chosen };
  }

  // Each answers true when the first button (OK or Yes) was chosen.
  async function message(text, options) {
    return invoke('plugin:dialog|message', messageArgs(text, options, 'Ok'));
  }

  async function ask(text, options) {
    return invoke('plugin:dialog|message', messageArgs(text, options, 'YesNo'));
  }

  async function confirm(text, options) {
    return invoke('plugin:dialog|message', messageArgs(text, options, 'OkCancel'));
  }

  // { title, defaultPath, filters: [{ name, extensions }], multiple, directory }:
  // null when cancelled, else a path (or a list of paths with `multiple`).
  async function open(options) {
    return invoke('plugin:dialog|open', { options: options || {} });
  }

  // { title, defaultPath, filters }: null when cancelled, else the chosen path.
  async function save(options) {
    return invoke('plugin:dialog|save', { options: options || {} });
  }

  return { ask, confirm, message, open, save };
})();

if (window.__APPSHELL__) {
  Object.defineProperty(window.__APPSHELL__, 'dialog', { value: __APPSHELL_PLUGIN_DIALOG__ });
}
