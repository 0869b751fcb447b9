// Script API of the process module.
var __APPSHELL_PLUGIN_PROCESS__ = (function () {
  'use strict';

  async function exit(code = 0) {
    return window.__APPSHELL_INTERNALS__.invoke('plugin:process|exit', { code });
  }

  async function relaunch() {
    return window.__APPSHELL_INTERNALS__.invoke('plugin:process|restart');
  }

  return { exit, relaunch };
})();

if (window.__APPSHELL__) {
  Object.defineProperty(window.__APPSHELL__, 'process', { value: __APPSHELL_PLUGIN_PROCESS__ });
}
