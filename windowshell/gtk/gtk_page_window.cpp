// Windows that a page opens itself (window.open, links with a target): asked of the
// opener's new-window policy once the request's window features are known, then shown
// as a plain native window holding the new web view.
#include <cmath>

#include "windowshell/gtk/gtk_internal.h"

namespace appshell::windowshell::gtk {

namespace {

struct PendingPageWindow {
  GtkBackend* backend;
  WebKitWebView* opener;  // weak: cleared if the opener goes first
  WebKitWebView* view;
  std::string url;
  std::function<NewWindowResponse(NewWindowRequest&&)> ask_policy;
};

void forget_opener(gpointer data, GObject*) { static_cast<PendingPageWindow*>(data)->opener = nullptr; }

NewWindowFeatures features_of(WebKitWebView* view) {
  NewWindowFeatures features;
  WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view);
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  // WebKit reports a feature that was not given as 0, so 0 reads as "not given".
  if (geometry.x != 0) features.x = geometry.x;
  if (geometry.y != 0) features.y = geometry.y;
  if (geometry.width > 0) features.width = geometry.width;
  if (geometry.height > 0) features.height = geometry.height;
  if (!webkit_window_properties_get_resizable(properties)) features.resizable = false;
  return features;
}

void show_page_window(PendingPageWindow& pending, const NewWindowFeatures& features) {
  GtkBackend& backend = *pending.backend;
  // Missing values come from the opener's window frame.
  GdkRectangle frame{0, 0, 800, 600};
  if (pending.opener) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(pending.opener));
    if (GdkWindow* gdk = gtk_widget_get_window(top)) gdk_window_get_frame_extents(gdk, &frame);
  }
  int x = features.x.value_or(frame.x);
  int y = features.y.value_or(frame.y);
  int width = features.width.value_or(frame.width);
  int height = features.height.value_or(frame.height);
  bool resizable = features.resizable.value_or(true);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_window_set_resizable(GTK_WINDOW(window), resizable);
  if (!resizable) gtk_widget_set_size_request(GTK_WIDGET(pending.view), width, height);
  gtk_window_move(GTK_WINDOW(window), x, y);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(pending.view));
  // The page's window.close() ends the window.
  g_signal_connect_swapped(pending.view, "close", G_CALLBACK(gtk_widget_destroy), window);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<GtkBackend*>(data)->window_closed();
                   }),
                   &backend);
  backend.window_opened();
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
}

// Lets go of what waited for the policy: the view's reference and the record.
void forget_pending(PendingPageWindow* pending) {
  g_signal_handlers_disconnect_by_data(pending->view, pending);
  g_object_unref(pending->view);  // the reference taken in open_page_window
  if (pending->opener) g_object_weak_unref(G_OBJECT(pending->opener), forget_opener, pending);
  delete pending;
}

// The page closed its window before it was shown: nothing of it stays.
void on_closed_before_shown(WebKitWebView* view, gpointer data) {
  auto* pending = static_cast<PendingPageWindow*>(data);
  gtk_widget_destroy(GTK_WIDGET(view));
  forget_pending(pending);
}

void on_ready_to_show(WebKitWebView* view, gpointer data) {
  auto* pending = static_cast<PendingPageWindow*>(data);
  g_signal_handlers_disconnect_by_data(view, pending);
  NewWindowRequest request;
  request.url = pending->url;
  const NewWindowFeatures features = features_of(view);
  request.features = features;
  NewWindowResponse answer =
      pending->ask_policy ? pending->ask_policy(std::move(request)) : NewWindowResponse::Deny;
  if (answer == NewWindowResponse::Allow) {
    show_page_window(*pending, features);
  } else {
    gtk_widget_destroy(GTK_WIDGET(view));
  }
  forget_pending(pending);
}

// WebKit's view for a page's window. A function of its own so that the leak checker's
// exemption for WebKit's internals of such a view (scripts/sanitizers/lsan-toolkit.supp)
// covers this construction and nothing else.
[[gnu::noinline]] WebKitWebView* new_related_view(WebKitWebView* opener) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
                                      webkit_web_view_get_settings(opener), nullptr));
}

}  // namespace

GtkWidget* open_page_window(GtkBackend& backend, WebKitWebView* opener, WebKitNavigationAction* action,
                            std::function<NewWindowResponse(NewWindowRequest&&)> ask_policy) {
  WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
  const char* uri = uri_request ? webkit_uri_request_get_uri(uri_request) : nullptr;
  // WebKit runs the new page with the opener's page configuration (its start-up
  // scripts among them), whatever is passed here. That is why the shell tells its
  // callers apart by the web view that WebKit names for each call, never by what the
  // page runs: this view is none of the shell's labelled ones, so nothing it sends is
  // carried out.
  auto* view = new_related_view(opener);
  g_object_ref_sink(view);  // kept until the policy has answered
  backend.follow_webview(view);
  auto* pending = new PendingPageWindow{&backend, opener, view, uri ? uri : "", std::move(ask_policy)};
  g_object_weak_ref(G_OBJECT(opener), forget_opener, pending);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(on_ready_to_show), pending);
  g_signal_connect(view, "close", G_CALLBACK(on_closed_before_shown), pending);
  g_signal_connect(view, "create", G_CALLBACK(+[](WebKitWebView* v, WebKitNavigationAction* a, gpointer data) {
                     auto* b = static_cast<GtkBackend*>(data);
                     // A window opened from such a window is asked of no policy: denied.
                     return open_page_window(*b, v, a, nullptr);
                   }),
                   &backend);
  return GTK_WIDGET(view);
}

}  // namespace appshell::windowshell::gtk
