// The web view's message channel to the shell: window.ipc.postMessage(text).
Object.defineProperty(window, 'ipc', {
  value: Object.freeze({
    postMessage: function (message) {
      window.webkit.messageHandlers.ipc.postMessage(message);
    },
  }),
});
