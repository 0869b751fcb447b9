// The page's print goes to the webview module; Command-Option-I toggles the
// inspector.
window.print = function () {
  return window.__APPSHELL_INTERNALS__.invoke('plugin:webview|print');
};

function toggleInspector(event) {
  if (event.metaKey && event.altKey && event.code === 'KeyI') {
    window.__APPSHELL_INTERNALS__.invoke('plugin:webview|internal_toggle_devtools');
  }
}

function install() {
  document.addEventListener('keydown', toggleInspector);
}

if (document.readyState === 'interactive' || document.readyState === 'complete') {
  install();
} else {
  document.addEventListener('DOMContentLoaded', install, true);
}
