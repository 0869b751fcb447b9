/*
 * Implements the Window and Webview wrappers, which run native calls on the main thread through
 * App. Webview keeps its native pointer in an atomic, so alive() can be read from any thread, and
 * keeps its URL under a mutex. Window calls go through on_native, which answers kGoneText once
 * detach has cleared native_.
 */
#include "windowshell/window.h"

#include "windowshell/app.h"

namespace appshell::windowshell {

// ---- Webview ----

Webview::Webview(App& app, std::string label, std::string window_label)
    : app_(app), label_(std::move(label)), window_label_(std::move(window_label)) {}

std::string Webview::url() const {
  std::lock_guard lock(url_mutex_);
  return url_;
}

void Webview::eval(std::string script) {
  // eval does not wait: the job holds a shared_ptr so the web view outlives it, and a web view
  // detached by then drops the script.
  app_.post_to_main([self = shared_from_this(), script = std::move(script)] {
    if (NativeWebview* native = self->native()) native->eval(script);
  });
}

Result<void> Webview::set_zoom(double level) {
  // run_on_main hands the job's result back to the caller, so a gone web view answers kGoneText.
  return app_.run_on_main([this, level]() -> Result<void> {
    if (NativeWebview* native = this->native()) return native->set_zoom(level);
    return Error{kGoneText};
  });
}

Result<void> Webview::toggle_devtools() {
  return app_.run_on_main([this]() -> Result<void> {
    if (NativeWebview* native = this->native()) return native->toggle_devtools();
    return Error{kGoneText};
  });
}

void Webview::attach(NativeWebview* native) {
  native_.store(native);
  note_url(native->url());
}

void Webview::detach() {
  native_.store(nullptr);
  // Clearing resources releases the web view's holds, such as its TrayResource ids, once it is
  // gone.
  resources_.clear();
}

void Webview::note_url(std::string url) {
  std::lock_guard lock(url_mutex_);
  url_ = std::move(url);
}

// ---- Window ----

Window::Window(App& app, std::string label) : app_(app), label_(std::move(label)) {}

template <typename T, typename F>
Result<T> Window::on_native(F&& f) {
  return app_.run_on_main([this, f = std::forward<F>(f)]() mutable -> Result<T> {
    // The check runs on the main thread, where detach also runs, so native_ cannot go between this
    // check and its use.
    if (!native_) return Error{kGoneText};
    return f(*native_);
  });
}

// Each listed name becomes a Window method that runs the NativeWindow method of the same name on
// the main thread; for example, title() runs w.title().
#define APPSHELL_WINDOW_QUERY(Type, name) \
  Result<Type> Window::name() {           \
    return on_native<Type>([](NativeWindow& w) { return w.name(); }); \
  }

APPSHELL_WINDOW_QUERY(PhysicalPosition, outer_position)
APPSHELL_WINDOW_QUERY(PhysicalSize, inner_size)
APPSHELL_WINDOW_QUERY(PhysicalSize, outer_size)
APPSHELL_WINDOW_QUERY(double, scale_factor)
APPSHELL_WINDOW_QUERY(std::string, title)
APPSHELL_WINDOW_QUERY(bool, is_fullscreen)
APPSHELL_WINDOW_QUERY(bool, is_minimized)
APPSHELL_WINDOW_QUERY(bool, is_maximized)
APPSHELL_WINDOW_QUERY(bool, is_decorated)
APPSHELL_WINDOW_QUERY(bool, is_resizable)
APPSHELL_WINDOW_QUERY(bool, is_visible)
APPSHELL_WINDOW_QUERY(bool, is_focused)
APPSHELL_WINDOW_QUERY(std::optional<Monitor>, current_monitor)
APPSHELL_WINDOW_QUERY(PhysicalPosition, inner_position)
APPSHELL_WINDOW_QUERY(bool, is_always_on_top)
APPSHELL_WINDOW_QUERY(bool, is_closable)
APPSHELL_WINDOW_QUERY(bool, is_maximizable)
APPSHELL_WINDOW_QUERY(bool, is_minimizable)
APPSHELL_WINDOW_QUERY(bool, is_enabled)
APPSHELL_WINDOW_QUERY(Theme, theme)
APPSHELL_WINDOW_QUERY(void, maximize)
APPSHELL_WINDOW_QUERY(void, unmaximize)
APPSHELL_WINDOW_QUERY(void, minimize)
APPSHELL_WINDOW_QUERY(void, unminimize)
APPSHELL_WINDOW_QUERY(void, show)
APPSHELL_WINDOW_QUERY(void, hide)
APPSHELL_WINDOW_QUERY(void, set_focus)
APPSHELL_WINDOW_QUERY(void, close)
#undef APPSHELL_WINDOW_QUERY

Result<void> Window::set_title(std::string title) {
  return on_native<void>([title = std::move(title)](NativeWindow& w) { return w.set_title(title); });
}
Result<void> Window::set_decorations(bool on) {
  return on_native<void>([on](NativeWindow& w) { return w.set_decorations(on); });
}
Result<void> Window::set_resizable(bool on) {
  return on_native<void>([on](NativeWindow& w) { return w.set_resizable(on); });
}
Result<void> Window::set_position(PhysicalPosition position) {
  return on_native<void>([position](NativeWindow& w) { return w.set_position(position); });
}
Result<void> Window::set_size(PhysicalSize inner) {
  return on_native<void>([inner](NativeWindow& w) { return w.set_size(inner); });
}
Result<void> Window::set_fullscreen(bool on) {
  return on_native<void>([on](NativeWindow& w) { return w.set_fullscreen(on); });
}
Result<void> Window::toggle_maximize() {
  return on_native<void>([](NativeWindow& w) -> Result<void> {
    // The state is read and acted on in the same main-thread job, so no other main-thread change
    // falls between the two.
    auto maximized = w.is_maximized();
    if (!maximized) return Error{maximized.error()};
    return *maximized ? w.unmaximize() : w.maximize();
  });
}

void Window::attach(std::unique_ptr<NativeWindow> native, std::shared_ptr<Webview> webview) {
  native_ = std::move(native);
  webview_ = std::move(webview);
  // The Webview gets the native window's own web view; alive_ is set last, once both are in place.
  webview_->attach(&native_->webview());
  alive_.store(true);
}

std::unique_ptr<NativeWindow> Window::detach() {
  // alive_ goes false first, so alive() already reads false while the web view is detached and
  // native_ handed back.
  alive_.store(false);
  if (webview_) webview_->detach();
  return std::move(native_);
}

}  // namespace appshell::windowshell
