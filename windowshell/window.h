#pragma once
// The shell's labelled windows and their web views, as the core keeps them.
//
// Threads: every member may be called from any thread. Queries and setters run on
// the main thread: from another thread they are posted there and the caller waits
// for the result (so never call them from a job that the main thread waits for).
// A window or web view that is gone answers kGoneText.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "windowshell/backend.h"
#include "windowshell/geometry.h"
#include "windowshell/resource_table.h"

namespace appshell::windowshell {

class App;

inline constexpr const char* kGoneText = "the window is closed";

class Webview : public std::enable_shared_from_this<Webview> {
 public:
  Webview(App& app, std::string label, std::string window_label);

  const std::string& label() const { return label_; }
  const std::string& window_label() const { return window_label_; }
  App& app() const { return app_; }

  // URL of the current top-level document.
  std::string url() const;
  // Origin text of the web view's start page ("appshell://localhost").
  const std::string& origin() const { return origin_; }
  void set_origin(std::string origin) { origin_ = std::move(origin); }
  // Runs `script` in the current top-level document (posted to the main thread).
  void eval(std::string script);
  ResourceTable& resources() { return resources_; }

  Result<void> set_zoom(double level);
  Result<void> toggle_devtools();

  bool alive() const { return native_.load() != nullptr; }
  // Main thread only; null once the web view is gone.
  NativeWebview* native() const { return native_.load(); }

  // Backend bookkeeping (main thread).
  void attach(NativeWebview* native);
  void detach();
  void note_url(std::string url);

 private:
  App& app_;
  std::string label_;
  std::string window_label_;
  std::string origin_;
  std::atomic<NativeWebview*> native_{nullptr};
  mutable std::mutex url_mutex_;
  std::string url_;
  ResourceTable resources_;
};

class Window {
 public:
  Window(App& app, std::string label);

  const std::string& label() const { return label_; }
  std::shared_ptr<Webview> webview() const { return webview_; }
  App& app() const { return app_; }

  Result<PhysicalPosition> outer_position();
  Result<PhysicalSize> inner_size();
  Result<PhysicalSize> outer_size();
  Result<double> scale_factor();
  Result<std::string> title();
  Result<bool> is_fullscreen();
  Result<bool> is_minimized();
  Result<bool> is_maximized();
  Result<bool> is_decorated();
  Result<bool> is_resizable();
  Result<bool> is_visible();
  Result<bool> is_focused();
  Result<std::optional<Monitor>> current_monitor();
  Result<PhysicalPosition> inner_position();
  Result<bool> is_always_on_top();
  Result<bool> is_closable();
  Result<bool> is_maximizable();
  Result<bool> is_minimizable();
  Result<bool> is_enabled();
  Result<Theme> theme();

  Result<void> set_title(std::string title);
  Result<void> set_decorations(bool on);
  Result<void> set_resizable(bool on);
  Result<void> set_position(PhysicalPosition position);
  Result<void> set_size(PhysicalSize inner);
  Result<void> maximize();
  Result<void> unmaximize();
  Result<void> toggle_maximize();
  Result<void> minimize();
  Result<void> unminimize();
  Result<void> set_fullscreen(bool on);
  Result<void> show();
  Result<void> hide();
  Result<void> set_focus();
  Result<void> close();

  bool alive() const { return alive_.load(); }
  // Main thread only; null once the window is gone.
  NativeWindow* native() const { return native_.get(); }

  // Core bookkeeping (main thread). detach hands back the native window so that the
  // caller can release it outside the toolkit's signal that reported its end.
  void attach(std::unique_ptr<NativeWindow> native, std::shared_ptr<Webview> webview);
  std::unique_ptr<NativeWindow> detach();

 private:
  template <typename T, typename F>
  Result<T> on_native(F&& f);

  App& app_;
  std::string label_;
  std::unique_ptr<NativeWindow> native_;
  std::shared_ptr<Webview> webview_;
  std::atomic<bool> alive_{false};
};

}  // namespace appshell::windowshell
