// The bare program of the start-up comparison: one GTK window with one WebKitWebView
// that loads the start page from a custom scheme serving the frontend folder's
// files, and nothing else. Prints "dcl" and ends at the page's DOMContentLoaded.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The frontend folder from argv[1]; each request path is appended to it as it stands.
std::string root;

// Picks the content type from the suffix; any other file, whatever its suffix, is sent as
// text/html.
const char* type_of(const std::string& path) {
  auto ends = [&](const char* e) { return path.ends_with(e); };
  if (ends(".js")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".png")) return "image/png";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".json")) return "application/json";
  return "text/html";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  // An empty or "/" path is served as /index.html.
  if (path.empty() || path == "/") path = "/index.html";
  std::ifstream in(root + path, std::ios::binary);
  // A file that cannot be opened is answered with /index.html, and with its type.
  if (!in) {
    in = std::ifstream(root + "/index.html", std::ios::binary);
    path = "/index.html";
  }
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // g_bytes_new copies the text, so body may go out of scope when serve returns.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()), type_of(path));
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FRONTEND_DIR\n", argv[0]);
    return 2;
  }
  root = argv[1];
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "appshell", serve, nullptr, nullptr);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // Injected at document start in the top frame only, so the listener is in place before
  // DOMContentLoaded fires.
  WebKitUserScript* script = webkit_user_script_new(
      "document.addEventListener('DOMContentLoaded', () => window.webkit.messageHandlers.bench.postMessage('dcl'));",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  g_signal_connect(manager, "script-message-received::bench", G_CALLBACK(+[](WebKitUserContentManager*,
                                                                              WebKitJavascriptResult*, gpointer) {
                     std::puts("dcl");
                     std::fflush(stdout);
                     // _exit ends the process at once, without teardown, so the launcher's time
                     // ends at the printed line.
                     _exit(0);
                   }),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, "bench");
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "appshell://localhost/index.html");
  gtk_widget_show_all(window);
  // gtk_main never returns normally here; the message handler ends the process.
  gtk_main();
  return 0;
}
