/*
 * Reaches through a core Webview to the WebKitWebView its native handle wraps, for test harnesses.
 */
#include "windowshell/gtk/testing_access.h"

#include "windowshell/gtk/gtk_internal.h"

namespace appshell::windowshell::gtk {

WebKitWebView* web_view_of(const Webview& webview) { return view_of(webview.native()); }

}  // namespace appshell::windowshell::gtk
