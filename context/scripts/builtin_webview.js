// The page's print goes to the webview module; the platform's shortcut modifier
// with its inspector modifier and I (Command-Option-I on macOS, Control-Shift-I on
// Linux) toggles the inspector.
window.print = function () {
  return window.__APPSHELL_INTERNALS__.invoke('plugin:webview|print');
};

function toggleInspector(event) {
  if (event[__APPSHELL_SHORTCUT_MODIFIER__] && event[__APPSHELL_INSPECTOR_MODIFIER__] && event.code === 'KeyI') {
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
