// Script API of the process module.
var __APPSHELL_PLUGIN_PROCESS__ = (function () {
  'use strict';

  // Through the core's invoke, which page mocks answer, when the core API is there.
  function invoke(command, args) {
    const api = window.__APPSHELL__;
    return api ? api.core.invoke(command, args) : window.__APPSHELL_INTERNALS__.invoke(command, args);
  }

  async function exit(code = 0) {
    return invoke('plugin:process|exit', { code });
  }

  async function relaunch() {
    return invoke('plugin:process|restart');
  }

  return { exit, relaunch };
})();

if (window.__APPSHELL__) {
  Object.defineProperty(window.__APPSHELL__, 'process', { value: __APPSHELL_PLUGIN_PROCESS__ });
}
