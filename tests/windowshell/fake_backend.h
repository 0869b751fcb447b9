#pragma once
// A backend without a display for tests of the core: its event loop runs posted jobs
// on the calling thread until quit; windows and dialogs are records of what was asked.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "context/application_context.h"
#include "windowshell/backend.h"
#include "windowshell/module.h"

namespace appshell::windowshell::testing {

inline ViewId& next_view_id() {
  static ViewId next = 1;
  return next;
}

class FakeWebview final : public NativeWebview {
 public:
  void eval(const std::string& script) override { evaluated.push_back(script); }
  std::string url() const override { return start_url; }
  ViewId id() const override { return view_id; }
  Result<void> set_zoom(double level) override {
    zoom = level;
    zooms.push_back(level);
    return {};
  }
  Result<void> toggle_devtools() override { return {}; }

  std::string start_url;
  // Distinct for every fake web view, as the backend's are.
  ViewId view_id = next_view_id()++;
  double zoom = 1;
  std::vector<double> zooms;  // every level set, in order
  std::vector<std::string> evaluated;
};

class FakeWindow final : public NativeWindow {
 public:
  explicit FakeWindow(const WindowOptions& s) : window_spec(s) { webview_.start_url = s.webview.url; }
  NativeWebview& webview() override { return webview_; }
  Result<PhysicalPosition> outer_position() override { return position; }
  Result<PhysicalSize> inner_size() override { return size; }
  Result<PhysicalSize> outer_size() override { return size; }
  Result<double> scale_factor() override { return 1.0; }
  Result<std::string> title() override { return window_spec.builder.entry.title; }
  Result<bool> is_fullscreen() override { return fullscreen; }
  Result<bool> is_minimized() override { return false; }
  Result<bool> is_maximized() override { return maximized; }
  Result<bool> is_decorated() override { return true; }
  Result<bool> is_resizable() override { return true; }
  Result<bool> is_visible() override { return true; }
  Result<bool> is_focused() override { return true; }
  Result<std::optional<Monitor>> current_monitor() override { return std::optional<Monitor>{}; }
  Result<void> set_title(const std::string&) override { return {}; }
  Result<void> set_decorations(bool) override { return {}; }
  Result<void> set_resizable(bool) override { return {}; }
  Result<void> set_position(PhysicalPosition p) override {
    position = p;
    return {};
  }
  Result<void> set_size(PhysicalSize s) override {
    size = s;
    return {};
  }
  Result<void> maximize() override {
    maximized = true;
    return {};
  }
  Result<void> unmaximize() override {
    maximized = false;
    return {};
  }
  Result<void> minimize() override { return {}; }
  Result<void> unminimize() override { return {}; }
  Result<void> set_fullscreen(bool on) override {
    fullscreen = on;
    return {};
  }
  Result<void> show() override { return {}; }
  Result<void> hide() override { return {}; }
  Result<void> set_focus() override { return {}; }
  Result<void> close() override { return {}; }

  WindowOptions window_spec;
  PhysicalPosition position{10, 20};
  PhysicalSize size{800, 600};
  bool maximized = false;
  bool fullscreen = false;

 private:
  FakeWebview webview_;
};

// What the fake backend saw; shared so that tests can read it after the App is gone.
struct FakeLog {
  std::vector<std::string> schemes;
  std::vector<WindowOptions> windows;
  std::vector<WindowCallbacks> callbacks;
  std::vector<NativeSchemeHandler> scheme_handlers;
  int ready_calls = 0;
  BackendHost* host = nullptr;
  bool fail_create = false;
  bool fail_init = false;
  // The dialogs asked for, in order; each is answered at once with the answer below.
  std::vector<std::variant<OpenDialogRequest, SaveDialogRequest, MessageDialogRequest>> dialogs;
  std::optional<std::vector<std::string>> open_answer;
  std::optional<std::string> save_answer;
  bool message_answer = false;
  // The application menu the core installed, and the name the fake system reports.
  std::vector<ArrangedMenu> menus;
  std::function<void()> menu_quit;
  std::string application_name;
};

class FakeBackend final : public Backend {
 public:
  explicit FakeBackend(std::shared_ptr<FakeLog> log) : log_(std::move(log)) {}

  Result<void> init(BackendHost& host) override {
    if (log_->fail_init) return Error{"no display"};
    host_ = &host;
    log_->host = &host;
    return {};
  }
  void register_uri_scheme(const std::string& scheme, NativeSchemeHandler handler) override {
    log_->schemes.push_back(scheme);
    log_->scheme_handlers.push_back(std::move(handler));
  }
  Result<std::unique_ptr<NativeWindow>> create_window(const WindowOptions& window_spec, WindowCallbacks callbacks) override {
    if (log_->fail_create) return Error{"cannot create the window"};
    log_->windows.push_back(window_spec);
    log_->callbacks.push_back(std::move(callbacks));
    return std::unique_ptr<NativeWindow>(std::make_unique<FakeWindow>(window_spec));
  }
  std::vector<Monitor> monitors() override { return {}; }
  Result<int> run(std::function<void()> ready) override {
    post([this, ready = std::move(ready)] {
      ++log_->ready_calls;
      ready();
    });
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) break;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
      std::lock_guard lock(mutex_);
      if (quit_) break;
    }
    std::lock_guard lock(mutex_);
    gone_ = true;
    return code_;
  }
  void quit(int code) override {
    std::lock_guard lock(mutex_);
    if (quit_) return;
    quit_ = true;
    code_ = code;
    wake_.notify_all();
  }
  bool post(std::function<void()> job) override {
    std::lock_guard lock(mutex_);
    if (gone_) return false;
    jobs_.push_back(std::move(job));
    wake_.notify_all();
    return true;
  }
  void choose_open(const NativeWebview*, const OpenDialogRequest& request, OpenDialogDone done) override {
    log_->dialogs.emplace_back(request);
    done(log_->open_answer);
  }
  void choose_save(const NativeWebview*, const SaveDialogRequest& request, SaveDialogDone done) override {
    log_->dialogs.emplace_back(request);
    done(log_->save_answer);
  }
  void show_message(const NativeWebview*, const MessageDialogRequest& request, MessageDialogDone done) override {
    log_->dialogs.emplace_back(request);
    done(log_->message_answer);
  }

  void install_app_menu(ArrangedMenu menu, std::function<void()> quit) override {
    log_->menus.push_back(std::move(menu));
    log_->menu_quit = std::move(quit);
  }
  std::string application_name() override { return log_->application_name; }

  BackendHost* host_ = nullptr;

 private:
  std::shared_ptr<FakeLog> log_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool quit_ = false;
  bool gone_ = false;
  int code_ = 0;
};

// A module with a name and nothing else.
inline Module named(std::string name) {
  Module module;
  module.name = std::move(name);
  return module;
}

// A context whose configuration has one window entry with the defaults.
inline context::ApplicationContext one_window_context() {
  context::ApplicationContext ctx;
  ctx.config.windowEntries.push_back(context::WindowEntry{});
  return ctx;
}

}  // namespace appshell::windowshell::testing
