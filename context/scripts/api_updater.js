// Script API of the updater module: ask for a newer release, then download,
// verify and install it with progress on a channel.
var __APPSHELL_PLUGIN_UPDATER__ = (function () {
  'use strict';

  // Through the core's invoke, which page mocks answer, when the core API is there.
  function invoke(command, args) {
    const api = window.__APPSHELL__;
    return api ? api.core.invoke(command, args) : window.__APPSHELL_INTERNALS__.invoke(command, args);
  }

  function headerPairs(headers) {
    if (headers === undefined || headers === null) {
      return undefined;
    }
    if (Array.isArray(headers)) {
      return headers;
    }
    if (headers instanceof Headers) {
      return Array.from(headers.entries());
    }
    return Object.entries(headers);
  }

  function downloadArgs(rid, onEvent, options) {
    return {
      rid,
      onEvent: new window.__APPSHELL__.core.Channel(onEvent),
      headers: headerPairs(options.headers),
      timeout: options.timeout,
    };
  }

  // A pending release held by the module under its resource id.
  class Update {
    constructor(metadata) {
      this.rid = metadata.rid;
      this.currentVersion = metadata.currentVersion;
      this.version = metadata.version;
      this.date = metadata.date;
      this.body = metadata.body;
      this.rawJson = metadata.rawJson;
    }

    async download(onEvent, options = {}) {
      this.bytesRid = await invoke('plugin:updater|download', downloadArgs(this.rid, onEvent, options));
      return this.bytesRid;
    }

    async install() {
      if (this.bytesRid === undefined) {
        throw new Error('The update has not been downloaded.');
      }
      const result = await invoke('plugin:updater|install', { updateRid: this.rid, bytesRid: this.bytesRid });
      this.bytesRid = undefined;
      return result;
    }

    async downloadAndInstall(onEvent, options = {}) {
      return invoke('plugin:updater|download_and_install', downloadArgs(this.rid, onEvent, options));
    }

    async close() {
      return invoke('plugin:resources|close', { rid: this.rid });
    }
  }

  // { headers, timeout, proxy, target, allowDowngrades }: null when there is no
  // newer release, else an Update.
  async function check(options = {}) {
    const args = Object.assign({}, options, { headers: headerPairs(options.headers) });
    const metadata = await invoke('plugin:updater|check', args);
    return metadata ? new Update(metadata) : null;
  }

  return { Update, check };
})();

if (window.__APPSHELL__) {
  Object.defineProperty(window.__APPSHELL__, 'updater', { value: __APPSHELL_PLUGIN_UPDATER__ });
}
