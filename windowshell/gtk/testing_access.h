#pragma once
// Test-only: the toolkit objects behind the core's, for the end-to-end harness and
// the benchmarks. The shipped program never includes this.
#include <webkit2/webkit2.h>

#include "windowshell/window.h"

namespace appshell::windowshell::gtk {

// The WebKitWebView behind a labelled web view (main thread; null once it is gone).
WebKitWebView* web_view_of(const Webview& webview);

}  // namespace appshell::windowshell::gtk
