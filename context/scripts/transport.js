// How a call travels to the shell. The shell writes in the per-run key and the
// platform word once per run; the key lives only in this closure.
//
// This runs at document start, before any script of the document. Everything it uses
// later is taken now, so that a document that replaces a global or a prototype member
// afterwards (fetch, Headers, JSON, Object.defineProperty, the message channel ...)
// never sees the key nor what the transport sends. The web process puts its channel
// to the shell (__APPSHELL_NATIVE__) into top-level documents only; it is taken and
// removed here, so no later script of the page can reach it.
(function () {
  'use strict';
  const key = __APPSHELL_KEY__;
  const platform = __APPSHELL_PLATFORM__;
  const internals = window.__APPSHELL_INTERNALS__;

  const apply = Reflect.apply;
  const create = Object.create;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const getPrototypeOf = Object.getPrototypeOf;
  const getter = function (proto, name) {
    return Object.getOwnPropertyDescriptor(proto, name).get;
  };
  const stringify = JSON.stringify;
  const toText = String;
  const encodeComponent = encodeURIComponent;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const bytesFrom = Uint8Array.from;
  const arrayFrom = Array.from;
  const bufferLength = getter(ArrayBuffer.prototype, 'byteLength');
  const typedArray = getPrototypeOf(Uint8Array.prototype);
  const typedBuffer = getter(typedArray, 'buffer');
  const typedOffset = getter(typedArray, 'byteOffset');
  const typedLength = getter(typedArray, 'byteLength');
  const viewBuffer = getter(DataView.prototype, 'buffer');
  const viewOffset = getter(DataView.prototype, 'byteOffset');
  const viewLength = getter(DataView.prototype, 'byteLength');
  const slice = String.prototype.slice;
  const startsWith = String.prototype.startsWith;
  const then = Promise.prototype.then;
  const request = window.fetch;
  const HeadersType = window.Headers;
  const headersForEach = HeadersType.prototype.forEach;
  const headersGet = HeadersType.prototype.get;
  const responseStatus = getter(Response.prototype, 'status');
  const responseHeaders = getter(Response.prototype, 'headers');
  const responseJson = Response.prototype.json;
  const responseText = Response.prototype.text;
  const responseBytes = Response.prototype.arrayBuffer;
  const consoleObject = console;
  const warn = console.warn;

  const native = window.__APPSHELL_NATIVE__;
  delete window.__APPSHELL_NATIVE__;
  const post = native ? native.post : undefined;
  const stamp = native ? native.stamp : undefined;

  const base = 'ipc://localhost/';
  // Set for the rest of the document once a request to the ipc scheme has failed.
  let schemeFailed = false;

  function postText(text) {
    if (post) apply(post, undefined, ['ipc', text]);
  }

  function isBuffer(value) {
    try {
      apply(bufferLength, value, []);
      return true;
    } catch (e) {
      return false;
    }
  }

  function isBytes(payload) {
    return isBuffer(payload) || isView(payload) || isArray(payload);
  }

  function toBytes(payload) {
    if (isBuffer(payload)) return new Bytes(payload);
    if (isView(payload)) {
      try {
        return new Bytes(apply(typedBuffer, payload, []), apply(typedOffset, payload, []),
                         apply(typedLength, payload, []));
      } catch (e) {
        return new Bytes(apply(viewBuffer, payload, []), apply(viewOffset, payload, []),
                         apply(viewLength, payload, []));
      }
    }
    return apply(bytesFrom, Bytes, [payload]);
  }

  // A record without a prototype (names in lower case, as Headers gives the page's
  // own): nothing the page puts on Object.prototype sees what is written into it. The
  // bridge's own names are written last and so replace any of the page's.
  function requestHeaders(options) {
    const headers = create(null);
    if (options && options.headers) {
      apply(headersForEach, new HeadersType(options.headers), [function (value, name) {
        headers[name] = value;
      }]);
    }
    return headers;
  }

  // The key goes first, so that the shell compares it before it reads the rest.
  function sendMessage(message) {
    const call = create(null);
    call.cmd = message.cmd;
    call.callback = message.callback;
    call.error = message.error;
    call.payload = isBytes(message.payload) ? apply(arrayFrom, undefined, [toBytes(message.payload)]) : message.payload;
    const options = create(null);
    options.headers = requestHeaders(message.options);
    call.options = options;
    postText('{"invokeKey":' + stringify(key) + ',' + apply(slice, stringify(call), [1]));
  }

  function readAnswer(response) {
    const type = apply(headersGet, apply(responseHeaders, response, []), ['Content-Type']) || '';
    let value;
    if (apply(startsWith, type, ['application/json'])) value = apply(responseJson, response, []);
    else if (apply(startsWith, type, ['text/plain'])) value = apply(responseText, response, []);
    else value = apply(responseBytes, response, []);
    const ok = apply(responseStatus, response, []) === 200;
    return apply(then, value, [function (v) {
      return { ok: ok, value: v };
    }]);
  }

  function sendRequest(message) {
    const headers = requestHeaders(message.options);
    let body;
    if (isBytes(message.payload)) {
      body = toBytes(message.payload);
      headers['content-type'] = 'application/octet-stream';
    } else {
      body = stringify(message.payload === undefined ? {} : message.payload);
      headers['content-type'] = 'application/json';
    }
    const callback = toText(message.callback);
    const error = toText(message.error);
    headers['appshell-callback'] = callback;
    headers['appshell-error'] = error;
    headers['appshell-invoke-key'] = key;
    if (stamp) headers['appshell-sender'] = apply(stamp, undefined, [callback + '-' + error]);
    const init = create(null);
    init.method = 'POST';
    init.body = body;
    init.headers = headers;
    const answered = apply(then, apply(request, window, [base + encodeComponent(message.cmd), init]), [readAnswer]);
    apply(then, answered, [
      function (answer) {
        internals.runCallback(answer.ok ? message.callback : message.error, answer.value);
      },
      function (reason) {
        // Only a failed request or answer lands here, never a failing callback, so
        // the call is sent again only when it did not get through.
        apply(warn, consoleObject, [
          'ipc: the ipc scheme failed on ' + platform + ' (' + reason +
            '); this document now sends its calls as messages',
        ]);
        schemeFailed = true;
        sendMessage(message);
      },
    ]);
  }

  // The page's own message channel: what page code posts carries no key.
  defineProperty(window, 'ipc', {
    value: freeze({
      postMessage: function (message) {
        postText(toText(message));
      },
    }),
  });

  defineProperty(internals, 'transport', {
    value: function (message) {
      if (schemeFailed) sendMessage(message);
      else sendRequest(message);
    },
  });
})();
