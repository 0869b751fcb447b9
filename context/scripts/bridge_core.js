// The page bridge: callback registry, invoke, the router and the event dispatch
// function. The shell writes in the prototype-freeze switch and the bridge pattern.
(function () {
  'use strict';
  const internals = window.__APPSHELL_INTERNALS__;
  function fixed(name, value) {
    Object.defineProperty(internals, name, { value: value });
  }

  if (__APPSHELL_FREEZE_PROTOTYPE__) Object.freeze(Object.prototype);

  // Read once: the router's choice never changes within a document.
  const pattern = Object.freeze({ pattern: __APPSHELL_PATTERN__ });
  const toTransport = pattern.pattern === 'brownfield';

  fixed('router', function (message) {
    if (toTransport) {
      internals.transport(message);
      return;
    }
    console.error(
      'ipc: unknown bridge pattern ' + JSON.stringify(pattern.pattern) +
        '; the call of ' + message.cmd + ' was dropped',
    );
  });

  const callbacks = new Map();
  fixed('callbacks', callbacks);

  function transformCallback(callback, once) {
    const ids = new Uint32Array(1);
    let id;
    do {
      id = window.crypto.getRandomValues(ids)[0];
    } while (callbacks.has(id));
    callbacks.set(
      id,
      once
        ? function (value) {
            callbacks.delete(id);
            return callback && callback(value);
          }
        : callback,
    );
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, value) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(value);
      return;
    }
    console.warn(
      'ipc: no callback is registered under the id ' + id +
        '; the page may have been reloaded while a command was running. The answer was dropped.',
    );
  }

  fixed('transformCallback', function (callback, once) {
    return transformCallback(callback, once === true);
  });
  fixed('unregisterCallback', unregisterCallback);
  fixed('runCallback', runCallback);

  // Hand-overs made before the router exists wait here; the router is defined above,
  // so in practice the queue stays empty.
  const waiting = [];
  let poll = null;
  function handOver(message) {
    if (typeof internals.router === 'function' && waiting.length === 0) {
      internals.router(message);
      return;
    }
    waiting.push(message);
    if (poll !== null) return;
    poll = setInterval(function () {
      if (typeof internals.router !== 'function') return;
      clearInterval(poll);
      poll = null;
      while (waiting.length) internals.router(waiting.shift());
    }, 50);
  }

  fixed('invoke', function (cmd, payload, options) {
    if (payload === undefined) payload = {};
    return new Promise(function (resolve, reject) {
      const callback = transformCallback(function (value) {
        unregisterCallback(error);
        resolve(value);
      }, true);
      const error = transformCallback(function (value) {
        unregisterCallback(callback);
        reject(value);
      }, true);
      try {
        handOver({ cmd: cmd, callback: callback, error: error, payload: payload, options: options });
      } catch (e) {
        unregisterCallback(callback);
        unregisterCallback(error);
        throw e;
      }
    });
  });

  fixed('convertFileSrc', function (path, protocol) {
    return (protocol === undefined ? 'asset' : protocol) + '://localhost/' + encodeURIComponent(path);
  });

  // Runs the handlers of the listed listener ids. Each handler gets an item of its own,
  // so that one handler's `id` is never changed under another.
  fixed('dispatchEvent', function (item, ids) {
    const registry = Object.prototype.hasOwnProperty.call(internals, 'listeners')
      ? internals.listeners
      : undefined;
    const byId = registry ? registry[item.event] : undefined;
    if (!byId) return;
    for (const id of ids) {
      const entry = byId[id];
      if (!entry) continue;
      runCallback(entry.handlerId, { event: item.event, payload: item.payload, id: id });
    }
  });
})();
