// Labelled windows and their web views on GTK 3 + WebKitGTK.
#include <cmath>

#include "windowshell/gtk/gtk_internal.h"
#include "windowshell/window.h"

namespace appshell::windowshell::gtk {

namespace {

// Builds the window icon from straight RGBA rows of icon.width × icon.height pixels; returns null
// when there is nothing usable, and the constructor then sets no icon.
GdkPixbuf* icon_pixbuf(const context::WindowIcon& icon) {
  // The buffer must hold exactly 4 bytes per pixel, counted in size_t: a 32 × 32 icon needs 4096
  // bytes, and 4095 or 4097 gives null, as does a width of 0.
  if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4 || icon.width == 0) return nullptr;
  GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
  // Eight-bit RGB with alpha, rows packed with no padding, so each row is width × 4 bytes long.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  // The pixbuf keeps its own reference to the bytes; this drops only the one taken here.
  g_bytes_unref(bytes);
  return pixbuf;
}

// GTK's own title bar offers minimize and maximize only on such a window (no dialog
// or other type hint, not modal, not transient for another), maximize only when it
// can be resized, and close only when it is deletable: the getters follow it.
bool ordinary_toplevel(GtkWindow* window) {
  return gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_NORMAL && !gtk_window_get_modal(window) &&
         gtk_window_get_transient_for(window) == nullptr;
}

}  // namespace

// ---- web view ----

void GtkNativeWebview::eval(const std::string& script) {
  // The script's length is passed with it, and no callback is given, so its result and any error
  // it raises are dropped.
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// WebKit's page id serves as this view's ViewId.
ViewId GtkNativeWebview::id() const { return webkit_web_view_get_page_id(view_); }

std::string GtkNativeWebview::url() const {
  const char* uri = webkit_web_view_get_uri(view_);
  // Empty while the view has no URI, as before its first load.
  return uri ? uri : "";
}

Result<void> GtkNativeWebview::set_zoom(double level) {
  // Rejects NaN, infinities, zero and negatives; 1.5 shows the page at 150 percent.
  if (!std::isfinite(level) || level <= 0) return Error{"the zoom level must be a positive number"};
  webkit_web_view_set_zoom_level(view_, level);
  return {};
}

// Developer extras are switched on here even when the entry disabled devtools, since the inspector
// needs them. Open or closed is tracked in inspector_open_ and flips on each call.
Result<void> GtkNativeWebview::toggle_devtools() {
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  if (inspector_open_) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
  inspector_open_ = !inspector_open_;
  return {};
}

// ---- window ----

namespace {

// WebKit's view for a labelled window. A function of its own so that the leak checker's
// exemption for WebKit's internals of the view, held from JavaScriptCore's heap
// (scripts/sanitizers/lsan-toolkit.supp), covers this construction and nothing else.
[[gnu::noinline]] WebKitWebView* new_labelled_view(WebKitWebContext* context, WebKitUserContentManager* scripts) {
  // The web context and the content manager can only be given at construction, which is why the
  // startup scripts are added to the manager before the view is made.
  return WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", scripts, nullptr));
}

}  // namespace

GtkNativeWindow::GtkNativeWindow(GtkBackend& backend, const WindowOptions& window_spec, WindowCallbacks callbacks)
    : backend_(backend), webview_(nullptr), callbacks_(std::move(callbacks)) {
  const context::WindowEntry& entry = window_spec.builder.entry;

  content_manager_ = webkit_user_content_manager_new();
  // Each startup script runs in the top frame only, at document start, before the page's own
  // scripts.
  for (const std::string& source : window_spec.webview.startup_scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_manager_, script);
    // The manager keeps its own reference to the script.
    webkit_user_script_unref(script);
  }

  auto* view = new_labelled_view(backend_.web_context(), content_manager_);
  webview_ = GtkNativeWebview(view);
  // Registers the view with the backend as a labelled one; views of page windows are never
  // registered here, which is how the backend tells them apart.
  backend_.add_native_webview(view, &webview_);
  backend_.follow_webview(view);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Devtools follow the entry; toggle_devtools can still turn them on later.
  webkit_settings_set_enable_developer_extras(settings, entry.devtools);
  // Pages open windows through the new-window policy, also from script.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // Both handlers get this object as data; the destructor and on_destroy depend on that to find
  // and drop them.
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "create", G_CALLBACK(on_create), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, entry.title.c_str());
  // Logical sizes are rounded to the nearest pixel, so a width of 800.6 becomes 801.
  gtk_window_set_default_size(window, static_cast<int>(std::lround(entry.width)),
                              static_cast<int>(std::lround(entry.height)));
  gtk_window_set_resizable(window, entry.resizable);
  gtk_window_set_decorated(window, entry.decorations);
  gtk_window_set_deletable(window, entry.closable);
  gtk_window_set_keep_above(window, entry.alwaysOnTop);
  // Seeded from the entry because GDK does not report every later change of the keep-above state;
  // on_window_state overrides it when GDK does report one.
  keep_above_ = entry.alwaysOnTop;
  if (!entry.resizable) {
    // A window that cannot be resized takes its content's request as its size.
    gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<int>(std::lround(entry.width)),
                                static_cast<int>(std::lround(entry.height)));
  }
  // An explicit place needs both x and y and wins over centring; with only x given, the window is
  // centred if center is set, else placed by the window manager.
  if (entry.x && entry.y) {
    gtk_window_move(window, static_cast<int>(std::lround(*entry.x)), static_cast<int>(std::lround(*entry.y)));
  } else if (entry.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  if (GdkPixbuf* icon = icon_pixbuf(window_spec.icon)) {
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }
  // The window's only child is whatever with_menu_bar returns for the view.
  gtk_container_add(GTK_CONTAINER(window_), with_menu_bar(backend_, window, view));
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "property-notify-event", G_CALLBACK(on_property), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  // Counted as open here and as closed in on_destroy, once each.
  backend_.window_opened();

  // Maximize and fullscreen are asked before the window is shown, so GTK applies them when it maps
  // the window.
  if (entry.maximized) gtk_window_maximize(window);
  if (entry.fullscreen) gtk_window_fullscreen(window);
  // The load starts before the window is shown; callbacks_.page_load may therefore fire for a
  // hidden window.
  webkit_web_view_load_uri(view, window_spec.webview.url.c_str());
  gtk_widget_show(GTK_WIDGET(view));
  // Focus is taken only for a window that is shown.
  if (entry.visible) {
    gtk_widget_show(window_);
    if (entry.focus) gtk_window_present(window);
  }
}

GtkNativeWindow::~GtkNativeWindow() {
  // A pending settle timer is removed first, so report_settled never runs with a dangling pointer.
  if (settle_source_ != 0) g_source_remove(settle_source_);
  if (!destroyed_ && window_) {
    // The handlers are disconnected before the destroy, so on_destroy and the other handlers do
    // not run during this object's own teardown.
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(webview_.view(), this);
    backend_.remove_native_webview(webview_.view());
    destroyed_ = true;
    gtk_widget_destroy(window_);
  }
  // Released after the window and its view are gone.
  if (content_manager_) g_object_unref(content_manager_);
}

// The window manager sends the new place before it updates the frame's extents (a
// maximize takes the border away): read at once, the frame origin would be one that
// the frame never had. So every configure or property change re-arms a short timer,
// and the position and size are read and reported once things have settled.
constexpr guint kSettleMs = 40;

// Returns FALSE so GTK's own handling of the event goes on.
gboolean GtkNativeWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  static_cast<GtkNativeWindow*>(data)->settle_later();
  return FALSE;
}

gboolean GtkNativeWindow::on_property(GtkWidget*, GdkEventProperty*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // A property change only extends a wait that a configure started; on its own it starts no
  // report.
  if (self->settle_source_ != 0) self->settle_later();
  return FALSE;
}

// Each call restarts the wait: configures at 0, 10 and 20 ms give one report at about 60 ms.
void GtkNativeWindow::settle_later() {
  if (settle_source_ != 0) g_source_remove(settle_source_);
  settle_source_ = g_timeout_add(kSettleMs, report_settled, this);
}

// The first report only records a baseline; from then on moved and resized fire only when the
// value differs from the last one seen.
gboolean GtkNativeWindow::report_settled(gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->settle_source_ = 0;
  auto position = self->outer_position();
  auto size = self->inner_size();
  // A failed read, as after destruction, leaves the recorded value as it was.
  if (position && (!self->configured_ || !(*position == self->last_position_))) {
    self->last_position_ = *position;
    if (self->configured_ && self->callbacks_.moved) self->callbacks_.moved(*position);
  }
  if (size && (!self->configured_ || !(*size == self->last_size_))) {
    self->last_size_ = *size;
    if (self->configured_ && self->callbacks_.resized) self->callbacks_.resized(*size);
  }
  self->configured_ = true;
  return G_SOURCE_REMOVE;
}

gboolean GtkNativeWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // The full state is kept for is_fullscreen and is_minimized, which read it instead of asking
  // GDK.
  self->state_ = event->new_window_state;
  // The window manager's word, when GDK passes it on (it does at mapping, but missed
  // a later change that another program asked for); otherwise the state as set.
  if (event->changed_mask & GDK_WINDOW_STATE_ABOVE) {
    self->keep_above_ = (event->new_window_state & GDK_WINDOW_STATE_ABOVE) != 0;
  }
  return FALSE;
}

gboolean GtkNativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // The callback is only informed; it cannot stop the close.
  if (self->callbacks_.close_requested) self->callbacks_.close_requested();
  return FALSE;  // the close goes ahead
}

void GtkNativeWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // The destructor sets destroyed_ too, so a destroy that it caused, or a repeated one, is
  // ignored.
  if (self->destroyed_) return;
  self->destroyed_ = true;
  if (self->settle_source_ != 0) {
    g_source_remove(self->settle_source_);
    self->settle_source_ = 0;
  }
  // Kept in a local because the core may release this object after the notice, and window_closed
  // runs last.
  GtkBackend& backend = self->backend_;
  backend.remove_native_webview(self->webview_.view());
  // The core releases this object on a later turn of the loop, not inside this notice.
  if (self->callbacks_.destroyed) self->callbacks_.destroyed();
  backend.window_closed();
}

// Only started, committed and finished loads are reported; other load events, and every event when
// no page_load callback is set, are ignored.
void GtkNativeWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (!self->callbacks_.page_load) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_STARTED) self->callbacks_.page_load(PageLoad::Started, uri ? uri : "");
  if (event == WEBKIT_LOAD_COMMITTED) self->callbacks_.page_load(PageLoad::Committed, uri ? uri : "");
  if (event == WEBKIT_LOAD_FINISHED) self->callbacks_.page_load(PageLoad::Finished, uri ? uri : "");
}

GtkWidget* GtkNativeWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // The page's new window is judged by this window's new_window policy; a null policy means it is
  // denied.
  return open_page_window(self->backend_, view, action, self->callbacks_.new_window);
}

// GTK's scale factor is an integer, such as 2 on a high-density screen.
double GtkNativeWindow::scale() const { return gtk_widget_get_scale_factor(window_); }

// Reports the frame's corner, decorations included; before the window is realized there is no
// GdkWindow, and GTK's own idea of the position is used.
Result<PhysicalPosition> GtkNativeWindow::outer_position() {
  if (destroyed_) return Error{kGoneText};
  int x = 0, y = 0;
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    x = frame.x;
    y = frame.y;
  } else {
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  }
  return to_physical(LogicalPosition{static_cast<double>(x), static_cast<double>(y)}, scale());
}

Result<PhysicalSize> GtkNativeWindow::inner_size() {
  if (destroyed_) return Error{kGoneText};
  int w = 0, h = 0;
  // The client area without the window manager's frame.
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  return to_physical(LogicalSize{static_cast<double>(w), static_cast<double>(h)}, scale());
}

Result<PhysicalSize> GtkNativeWindow::outer_size() {
  if (destroyed_) return Error{kGoneText};
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // Unrealized windows have no frame to measure, so the inner size is reported.
  if (!gdk) return inner_size();
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  return to_physical(LogicalSize{static_cast<double>(frame.width), static_cast<double>(frame.height)}, scale());
}

Result<double> GtkNativeWindow::scale_factor() {
  if (destroyed_) return Error{kGoneText};
  return scale();
}

Result<std::string> GtkNativeWindow::title() {
  if (destroyed_) return Error{kGoneText};
  const char* t = gtk_window_get_title(GTK_WINDOW(window_));
  return std::string(t ? t : "");
}

Result<bool> GtkNativeWindow::is_fullscreen() {
  if (destroyed_) return Error{kGoneText};
  // False until the first window-state event has arrived.
  return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}
Result<bool> GtkNativeWindow::is_minimized() {
  if (destroyed_) return Error{kGoneText};
  return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
}
Result<bool> GtkNativeWindow::is_maximized() {
  if (destroyed_) return Error{kGoneText};
  return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE;
}
Result<bool> GtkNativeWindow::is_decorated() {
  if (destroyed_) return Error{kGoneText};
  return gtk_window_get_decorated(GTK_WINDOW(window_)) != FALSE;
}
Result<bool> GtkNativeWindow::is_resizable() {
  if (destroyed_) return Error{kGoneText};
  return gtk_window_get_resizable(GTK_WINDOW(window_)) != FALSE;
}
Result<bool> GtkNativeWindow::is_visible() {
  if (destroyed_) return Error{kGoneText};
  return gtk_widget_get_visible(window_) != FALSE;
}
Result<bool> GtkNativeWindow::is_focused() {
  if (destroyed_) return Error{kGoneText};
  return gtk_window_is_active(GTK_WINDOW(window_)) != FALSE;
}

Result<std::optional<Monitor>> GtkNativeWindow::current_monitor() {
  if (destroyed_) return Error{kGoneText};
  GdkWindow* gdk = gtk_widget_get_window(window_);
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
  // No GdkWindow yet, or no monitor found, gives an empty optional rather than an error.
  if (!monitor) return std::optional<Monitor>{};
  return std::optional<Monitor>(monitor_of(monitor));
}

Result<void> GtkNativeWindow::set_title(const std::string& title) {
  if (destroyed_) return Error{kGoneText};
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  return {};
}
Result<void> GtkNativeWindow::set_decorations(bool on) {
  if (destroyed_) return Error{kGoneText};
  gtk_window_set_decorated(GTK_WINDOW(window_), on);
  return {};
}
Result<void> GtkNativeWindow::set_resizable(bool on) {
  if (destroyed_) return Error{kGoneText};
  gtk_window_set_resizable(GTK_WINDOW(window_), on);
  return {};
}
Result<void> GtkNativeWindow::set_position(PhysicalPosition position) {
  if (destroyed_) return Error{kGoneText};
  // Physical values are divided by the scale: at scale 2, x = 301 moves the window to logical 151
  // after rounding.
  double s = scale();
  gtk_window_move(GTK_WINDOW(window_), static_cast<int>(std::lround(position.x / s)),
                  static_cast<int>(std::lround(position.y / s)));
  return {};
}
Result<void> GtkNativeWindow::set_size(PhysicalSize inner) {
  if (destroyed_) return Error{kGoneText};
  // Zero in either dimension is rejected before any scaling.
  if (inner.width == 0 || inner.height == 0) return Error{"a window size must not be 0"};
  double s = scale();
  gtk_window_resize(GTK_WINDOW(window_), static_cast<int>(std::lround(inner.width / s)),
                    static_cast<int>(std::lround(inner.height / s)));
  return {};
}
Result<void> GtkNativeWindow::maximize() {
  if (destroyed_) return Error{kGoneText};
  gtk_window_maximize(GTK_WINDOW(window_));
  return {};
}
Result<void> GtkNativeWindow::unmaximize() {
  if (destroyed_) return Error{kGoneText};
  gtk_window_unmaximize(GTK_WINDOW(window_));
  return {};
}
Result<void> GtkNativeWindow::minimize() {
  if (destroyed_) return Error{kGoneText};
  gtk_window_iconify(GTK_WINDOW(window_));
  return {};
}
Result<void> GtkNativeWindow::unminimize() {
  if (destroyed_) return Error{kGoneText};
  gtk_window_deiconify(GTK_WINDOW(window_));
  return {};
}
Result<void> GtkNativeWindow::set_fullscreen(bool on) {
  if (destroyed_) return Error{kGoneText};
  if (on) {
    gtk_window_fullscreen(GTK_WINDOW(window_));
  } else {
    gtk_window_unfullscreen(GTK_WINDOW(window_));
  }
  return {};
}
Result<void> GtkNativeWindow::show() {
  if (destroyed_) return Error{kGoneText};
  gtk_widget_show(window_);
  return {};
}
Result<void> GtkNativeWindow::hide() {
  if (destroyed_) return Error{kGoneText};
  gtk_widget_hide(window_);
  return {};
}
Result<void> GtkNativeWindow::set_focus() {
  if (destroyed_) return Error{kGoneText};
  gtk_window_present(GTK_WINDOW(window_));
  return {};
}
Result<void> GtkNativeWindow::close() {
  if (destroyed_) return Error{kGoneText};
  // As the close button: the delete notice first, then the window ends.
  gtk_window_close(GTK_WINDOW(window_));
  return {};
}

Result<PhysicalPosition> GtkNativeWindow::inner_position() {
  if (destroyed_) return Error{kGoneText};
  int x = 0, y = 0;
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) {
    // The origin of the client area on the screen, unlike outer_position's frame corner.
    gdk_window_get_origin(gdk, &x, &y);
  } else {
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  }
  return to_physical(LogicalPosition{static_cast<double>(x), static_cast<double>(y)}, scale());
}

Result<bool> GtkNativeWindow::is_always_on_top() {
  if (destroyed_) return Error{kGoneText};
  // Answered from keep_above_, as seeded by the constructor and updated by on_window_state.
  return keep_above_;
}

Result<bool> GtkNativeWindow::is_closable() {
  if (destroyed_) return Error{kGoneText};
  return gtk_window_get_deletable(GTK_WINDOW(window_)) != FALSE;
}
Result<bool> GtkNativeWindow::is_maximizable() {
  if (destroyed_) return Error{kGoneText};
  return ordinary_toplevel(GTK_WINDOW(window_)) && gtk_window_get_resizable(GTK_WINDOW(window_)) != FALSE;
}
Result<bool> GtkNativeWindow::is_minimizable() {
  if (destroyed_) return Error{kGoneText};
  return ordinary_toplevel(GTK_WINDOW(window_));
}
Result<bool> GtkNativeWindow::is_enabled() {
  if (destroyed_) return Error{kGoneText};
  // False when the window or a parent widget has been made insensitive.
  return gtk_widget_is_sensitive(window_) != FALSE;
}

Result<Theme> GtkNativeWindow::theme() {
  if (destroyed_) return Error{kGoneText};
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  // Both values come from the GtkSettings of the window's screen; the theme name is a copy that is
  // freed below.
  g_object_get(gtk_widget_get_settings(window_), "gtk-application-prefer-dark-theme", &prefer_dark,
               "gtk-theme-name", &name, nullptr);
  Theme theme = theme_from_preference(prefer_dark != FALSE, name ? name : "");
  g_free(name);
  return theme;
}

}  // namespace appshell::windowshell::gtk
