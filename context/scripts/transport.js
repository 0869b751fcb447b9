// How a call travels to the shell. The shell writes in the per-run key and the
// platform word once per run; the key lives only in this closure.
(function () {
  'use strict';
  const key = __APPSHELL_KEY__;
  const platform = __APPSHELL_PLATFORM__;
  const internals = window.__APPSHELL_INTERNALS__;
  const base = 'ipc://localhost/';
  // Set for the rest of the document once a request to the ipc scheme has failed.
  let schemeFailed = false;

  function isBytes(payload) {
    return payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || Array.isArray(payload);
  }

  function toBytes(payload) {
    if (payload instanceof ArrayBuffer) return new Uint8Array(payload);
    if (ArrayBuffer.isView(payload)) {
      return new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength);
    }
    return Uint8Array.from(payload);
  }

  function optionHeaders(options) {
    return new Headers(options && options.headers ? options.headers : undefined);
  }

  // The key is added to the text, not to an object that passes through the page's
  // reach (a toJSON or setter on Object.prototype).
  function sendMessage(message) {
    const headers = requestHeaders(message.options);
    const payload = isBytes(message.payload) ? Array.from(toBytes(message.payload)) : message.payload;
    const call = JSON.stringify({
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      payload: payload,
      options: { headers: headers },
    });
    window.ipc.postMessage(call.slice(0, -1) + ',"invokeKey":' + JSON.stringify(key) + '}');
  }

  function readAnswer(response) {
    const type = response.headers.get('Content-Type') || '';
    let value;
    if (type.startsWith('application/json')) value = response.json();
    else if (type.startsWith('text/plain')) value = response.text();
    else value = response.arrayBuffer();
    return value.then(function (v) {
      return { ok: response.status === 200, value: v };
    });
  }

  // A plain record (names in lower case, as Headers gives the page's own), so that a
  // call without options.headers builds no Headers object; the bridge's own names are
  // written last and so replace any of the page's. No prototype: nothing the page puts
  // on Object.prototype sees these assignments.
  function requestHeaders(options) {
    const headers = Object.create(null);
    if (options && options.headers) {
      optionHeaders(options).forEach(function (value, name) {
        headers[name] = value;
      });
    }
    return headers;
  }

  function sendRequest(message) {
    const headers = requestHeaders(message.options);
    let body;
    if (isBytes(message.payload)) {
      body = toBytes(message.payload);
      headers['content-type'] = 'application/octet-stream';
    } else {
      body = JSON.stringify(message.payload === undefined ? {} : message.payload);
      headers['content-type'] = 'application/json';
    }
    headers['appshell-callback'] = String(message.callback);
    headers['appshell-error'] = String(message.error);
    headers['appshell-invoke-key'] = key;
    fetch(base + encodeURIComponent(message.cmd), { method: 'POST', body: body, headers: headers })
      .then(readAnswer)
      .then(
        function (answer) {
          internals.runCallback(answer.ok ? message.callback : message.error, answer.value);
        },
        function (reason) {
          // Only a failed request or answer lands here, never a failing callback, so
          // the call is sent again only when it did not get through.
          console.warn(
            'ipc: the ipc scheme failed on ' + platform + ' (' + reason +
              '); this document now sends its calls as messages',
          );
          schemeFailed = true;
          sendMessage(message);
        },
      );
  }

  Object.defineProperty(internals, 'transport', {
    value: function (message) {
      if (schemeFailed) sendMessage(message);
      else sendRequest(message);
    },
  });
})();
