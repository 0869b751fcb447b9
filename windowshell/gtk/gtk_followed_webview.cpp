// What the backend follows of every web view, labelled or opened by a page: the
// messages of its top-level document (through the web-process channel, which WebKit
// delivers to this very view) and the end of each of its documents.
#include "windowshell/gtk/gtk_internal.h"

namespace appshell::windowshell::gtk {

namespace {

// A reference to a web view that does not keep it alive; usable from any thread.
struct WeakView {
  GWeakRef ref;
  explicit WeakView(WebKitWebView* view) { g_weak_ref_init(&ref, view); }
  ~WeakView() { g_weak_ref_clear(&ref); }
  WeakView(const WeakView&) = delete;
  WeakView& operator=(const WeakView&) = delete;
};

void run_in(const std::shared_ptr<WeakView>& weak, const std::string& script) {
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&weak->ref));
  if (!view) return;
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  g_object_unref(view);
}

gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data) {
  auto* backend = static_cast<GtkBackend*>(data);
  if (g_strcmp0(webkit_user_message_get_name(message), kTopDocumentMessage) != 0) return FALSE;
  if (!backend->hosting()) return TRUE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return TRUE;
  const char* handler = nullptr;
  const char* text = nullptr;
  const char* page = nullptr;
  g_variant_get(parameters, "(&s&s&s)", &handler, &text, &page);

  ScriptMessage incoming;
  incoming.view = webkit_web_view_get_page_id(view);
  incoming.page = page;
  incoming.text = text;
  auto weak = std::make_shared<WeakView>(view);
  incoming.reply = [backend, weak](std::string script) {
    if (g_main_context_is_owner(g_main_context_default())) {
      run_in(weak, script);
    } else {
      backend->post([weak, script = std::move(script)] { run_in(weak, script); });
    }
  };
  backend->host().deliver_message(handler, std::move(incoming), backend->native_for(view));
  return TRUE;
}

struct Followed {
  GtkBackend* backend;
  ViewId id;
};

void report_gone(const Followed& followed) {
  if (followed.backend->hosting()) followed.backend->host().document_gone(followed.id);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) report_gone(*static_cast<Followed*>(data));
}

// Also for a view that never reached a window (a page's window closed before shown).
void on_destroy(GtkWidget*, gpointer data) { report_gone(*static_cast<Followed*>(data)); }

}  // namespace

void GtkBackend::follow_webview(WebKitWebView* view) {
  auto* followed = new Followed{this, webkit_web_view_get_page_id(view)};
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), this);
  g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), followed);
  g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), followed,
                        [](gpointer data, GClosure*) { delete static_cast<Followed*>(data); }, GConnectFlags(0));
}

}  // namespace appshell::windowshell::gtk
