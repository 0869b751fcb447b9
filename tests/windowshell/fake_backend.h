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
  explicit FakeWindow(const WindowOptions& s, WindowCallbacks notices = {})
      : window_spec(s), notices_(std::move(notices)) {
    webview_.start_url = s.webview.url;
  }
  NativeWebview& webview() override { return webview_; }
  Result<PhysicalPosition> outer_position() override { return answer("outer_position", position); }
  Result<PhysicalSize> inner_size() override { return answer("inner_size", size); }
  Result<PhysicalSize> outer_size() override { return size; }
  Result<double> scale_factor() override { return 1.0; }
  Result<std::string> title() override { return window_spec.builder.entry.title; }
  Result<bool> is_fullscreen() override { return answer("is_fullscreen", fullscreen); }
  Result<bool> is_minimized() override { return answer("is_minimized", minimized); }
  Result<bool> is_maximized() override { return answer("is_maximized", maximized); }
  Result<bool> is_decorated() override { return answer("is_decorated", decorated); }
  Result<bool> is_resizable() override { return answer("is_resizable", resizable); }
  Result<bool> is_visible() override { return answer("is_visible", visible); }
  Result<bool> is_focused() override { return true; }
  Result<std::optional<Monitor>> current_monitor() override { return std::optional<Monitor>{}; }
  Result<void> set_title(const std::string&) override { return {}; }
  Result<void> set_decorations(bool on) override { return apply("set_decorations", [&] { decorated = on; }); }
  Result<void> set_resizable(bool) override { return {}; }
  Result<void> set_position(PhysicalPosition p) override {
    return apply("set_position", [&] {
      position = p;
      if (notify_from_setters && notices_.moved) notices_.moved(p);
    });
  }
  Result<void> set_size(PhysicalSize s) override {
    return apply("set_size", [&] {
      size = s;
      if (notify_from_setters && notices_.resized) notices_.resized(s);
    });
  }
  Result<void> maximize() override { return apply("maximize", [&] { maximized = true; }); }
  Result<void> unmaximize() override {
    maximized = false;
    return {};
  }
  Result<void> minimize() override { return {}; }
  Result<void> unminimize() override { return {}; }
  Result<void> set_fullscreen(bool on) override { return apply("set_fullscreen", [&] { fullscreen = on; }); }
  Result<void> show() override { return apply("show", [&] { visible = true; }); }
  Result<void> hide() override { return {}; }
  Result<void> set_focus() override { return apply("set_focus", [] {}); }
  Result<void> close() override { return {}; }

  Result<PhysicalPosition> inner_position() override { return answer("inner_position", content_position); }
  Result<bool> is_always_on_top() override { return answer("is_always_on_top", always_on_top); }
  Result<bool> is_closable() override { return answer("is_closable", closable); }
  Result<bool> is_maximizable() override { return answer("is_maximizable", maximizable); }
  Result<bool> is_minimizable() override { return answer("is_minimizable", minimizable); }
  Result<bool> is_enabled() override { return answer("is_enabled", enabled); }
  Result<Theme> theme() override { return answer("theme", look); }

  WindowOptions window_spec;
  PhysicalPosition position{10, 20};
  PhysicalSize size{800, 600};
  bool maximized = false;
  bool fullscreen = false;
  bool minimized = false;
  bool decorated = true;
  bool resizable = true;
  bool visible = true;
  PhysicalPosition content_position{11, 45};
  bool always_on_top = false;
  bool closable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool enabled = true;
  Theme look = Theme::Light;
  // The names of the setters that ran, in order; the query or setter named `failing` fails.
  std::vector<std::string> calls;
  std::string failing;
  // Report position and size changes from inside the setters, as some toolkits do.
  bool notify_from_setters = false;

 private:
  template <typename T>
  Result<T> answer(const char* name, T value) {
    if (failing == name) return Error{std::string(name) + " failed"};
    return value;
  }
  template <typename F>
  Result<void> apply(const char* name, F change) {
    if (failing == name) return Error{std::string(name) + " failed"};
    calls.push_back(name);
    change();
    return {};
  }

  FakeWebview webview_;
  WindowCallbacks notices_;
};

// ---- The system tray ----
// What one fake tray icon was asked, readable after it is gone.
struct FakeTrayLog {
  std::string id;
  TrayCallbacks callbacks;
  std::vector<std::string> icons;  // every path shown, in order ("" for none)
  std::optional<std::vector<ArrangedItem>> menu;  // the last menu given; none for an empty one
  std::optional<std::string> tooltip;
  std::optional<std::string> title;
  bool visible = false;
  bool destroyed = false;
};

class FakeTray final : public NativeTray {
 public:
  explicit FakeTray(std::shared_ptr<FakeTrayLog> log) : log_(std::move(log)) {}
  ~FakeTray() override { log_->destroyed = true; }
  Result<void> set_icon(const std::string& path) override {
    log_->icons.push_back(path);
    return {};
  }
  Result<void> set_menu(const std::vector<ArrangedItem>* items) override {
    log_->menu = items ? std::optional<std::vector<ArrangedItem>>(*items) : std::nullopt;
    return {};
  }
  Result<void> set_tooltip(const std::optional<std::string>& tooltip) override {
    log_->tooltip = tooltip;
    return {};
  }
  Result<void> set_title(const std::optional<std::string>& title) override {
    log_->title = title;
    return {};
  }
  Result<void> set_visible(bool visible) override {
    log_->visible = visible;
    return {};
  }

 private:
  std::shared_ptr<FakeTrayLog> log_;
};

// The fake's PNG of an image: an image file's bytes as they are (the bytes "bad"
// cannot be read), or the RGBA pixels themselves.
inline Result<Bytes> fake_png(const IconImage& image) {
  if (const auto* file = std::get_if<EncodedImage>(&image)) {
    if (file->bytes == Bytes{'b', 'a', 'd'}) return Error{"not an image"};
    return file->bytes;
  }
  return std::get<RgbaImage>(image).pixels;
}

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
  // Page menus shown: the application's bars in order, each window's, the pop-ups,
  // and the latest route of each.
  std::vector<ArrangedMenu> app_bars;
  MenuActivation app_bar_activation;
  std::vector<std::pair<const NativeWindow*, ArrangedMenu>> window_bars;
  std::vector<std::pair<std::vector<ArrangedItem>, std::optional<PhysicalPosition>>> popups;
  MenuActivation popup_activation;
  std::vector<Monitor> monitors;
  Result<PhysicalPosition> cursor = PhysicalPosition{};
  // Set: a new window's inner size is its entry's logical size times this scale.
  std::optional<double> entry_scale;
  std::string failing;  // given to every new window as its `failing`
  std::vector<FakeWindow*> natives;  // every window made, in order (owned by the core)
  // The tray icons made, in order; with no_tray set the platform has none.
  std::vector<std::shared_ptr<FakeTrayLog>> trays;
  bool no_tray = false;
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
    log_->callbacks.push_back(callbacks);
    auto window = std::make_unique<FakeWindow>(window_spec, std::move(callbacks));
    window->failing = log_->failing;
    if (log_->entry_scale) {
      const context::WindowEntry& entry = window_spec.builder.entry;
      window->size = {static_cast<std::uint32_t>(entry.width * *log_->entry_scale),
                      static_cast<std::uint32_t>(entry.height * *log_->entry_scale)};
    }
    log_->natives.push_back(window.get());
    return std::unique_ptr<NativeWindow>(std::move(window));
  }
  std::vector<Monitor> monitors() override { return log_->monitors; }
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
  Result<PhysicalPosition> cursor_position() override { return log_->cursor; }
  Result<void> set_app_menu_bar(ArrangedMenu menu, MenuActivation activated) override {
    log_->app_bars.push_back(std::move(menu));
    log_->app_bar_activation = std::move(activated);
    return {};
  }
  Result<void> set_window_menu_bar(NativeWindow& window, ArrangedMenu menu, MenuActivation) override {
    log_->window_bars.emplace_back(&window, std::move(menu));
    return {};
  }
  Result<void> popup_menu(NativeWindow&, std::vector<ArrangedItem> items, std::optional<PhysicalPosition> at,
                          MenuActivation activated) override {
    log_->popups.emplace_back(std::move(items), at);
    log_->popup_activation = std::move(activated);
    return {};
  }

  Result<std::unique_ptr<NativeTray>> create_tray(const std::string& id, TrayCallbacks callbacks) override {
    if (log_->no_tray) return Error{"no tray here"};
    auto tray = std::make_shared<FakeTrayLog>();
    tray->id = id;
    tray->callbacks = std::move(callbacks);
    log_->trays.push_back(tray);
    return std::unique_ptr<NativeTray>(std::make_unique<FakeTray>(tray));
  }
  Result<Bytes> tray_icon_png(const IconImage& image) override { return fake_png(image); }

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
