// The labels of this page's window and web view; the shell writes them in as JSON strings.
Object.defineProperty(window.__APPSHELL_INTERNALS__, 'metadata', {
  value: {
    currentWindow: { label: __APPSHELL_WINDOW_LABEL__ },
    currentWebview: { label: __APPSHELL_WEBVIEW_LABEL__ },
  },
});
