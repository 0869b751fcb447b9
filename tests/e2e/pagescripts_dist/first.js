// The page's first script: what it finds before any other script of the page runs.
(function () {
  const os = window.__APPSHELL_OS_INTERNALS__;
  const internals = window.__APPSHELL_INTERNALS__;
  window.__FIRST_STATEMENT__ = {
    isAppShell: window.isAppShell,
    hasAppShell: typeof window.__APPSHELL__ === 'object' && window.__APPSHELL__ !== null,
    windowLabel: internals && internals.metadata.currentWindow.label,
    webviewLabel: internals && internals.metadata.currentWebview.label,
    os: os ? Object.assign({}, os) : null,
  };
})();
