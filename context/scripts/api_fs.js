// Script API of the file-access module.
var __APPSHELL_PLUGIN_FS__ = (function () {
  'use strict';

  // Through the core's invoke, which page mocks answer, when the core API is there.
  function invoke(command, args) {
    const api = window.__APPSHELL__;
    return api ? api.core.invoke(command, args) : window.__APPSHELL_INTERNALS__.invoke(command, args);
  }

  function pathText(path) {
    return path instanceof URL ? path.toString() : String(path);
  }

  async function writeTextFile(path, contents) {
    return invoke('plugin:fs|write_text_file', { path: pathText(path), contents: String(contents) });
  }

  async function readTextFile(path) {
    return invoke('plugin:fs|read_text_file', { path: pathText(path) });
  }

  async function exists(path) {
    return invoke('plugin:fs|exists', { path: pathText(path) });
  }

  async function mkdir(path, options) {
    return invoke('plugin:fs|mkdir', { path: pathText(path), options: options || {} });
  }

  async function readDir(path) {
    return invoke('plugin:fs|read_dir', { path: pathText(path) });
  }

  async function remove(path, options) {
    return invoke('plugin:fs|remove', { path: pathText(path), options: options || {} });
  }

  async function rename(oldPath, newPath) {
    return invoke('plugin:fs|rename', { oldPath: pathText(oldPath), newPath: pathText(newPath) });
  }

  return { exists, mkdir, readDir, readTextFile, remove, rename, writeTextFile };
})();

if (window.__APPSHELL__) {
  Object.defineProperty(window.__APPSHELL__, 'fs', { value: __APPSHELL_PLUGIN_FS__ });
}
