// Script API of the os module. The facts come from the page global that the
// module's page script fills in; only hostname and locale ask the module.
var __APPSHELL_PLUGIN_OS__ = (function () {
  'use strict';

  // Through the core's invoke, which page mocks answer, when the core API is there.
  function invoke(command, args) {
    const api = window.__APPSHELL__;
    return api ? api.core.invoke(command, args) : window.__APPSHELL_INTERNALS__.invoke(command, args);
  }

  function facts() {
    return window.__APPSHELL_OS_INTERNALS__;
  }

  return {
    platform: () => facts().platform,
    arch: () => facts().arch,
    type: () => facts().os_type,
    family: () => facts().family,
    version: () => facts().version,
    eol: () => facts().eol,
    exeExtension: () => facts().exe_extension,
    hostname: async () => invoke('plugin:os|hostname'),
    locale: async () => invoke('plugin:os|locale'),
  };
})();

if (window.__APPSHELL__) {
  Object.defineProperty(window.__APPSHELL__, 'os', { value: __APPSHELL_PLUGIN_OS__ });
}
