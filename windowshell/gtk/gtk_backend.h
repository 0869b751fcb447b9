#pragma once
// The GTK 3 + WebKitGTK 4.1 backend of the window shell. The only place besides the
// other files of this folder that sees GTK or WebKit types.
#include <memory>

#include <webkit2/webkit2.h>

#include "windowshell/backend.h"
#include "windowshell/window.h"

namespace appshell::windowshell::gtk {

std::unique_ptr<Backend> make_backend();

// The WebKitWebView behind a labelled web view (main thread; null once it is gone).
WebKitWebView* web_view_of(const Webview& webview);

}  // namespace appshell::windowshell::gtk
