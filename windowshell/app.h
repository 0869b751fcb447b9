#pragma once
// The window shell's builder and its running application.
//
//   AppBuilder builder = AppBuilder::with_defaults();   // draws the per-run key
//   builder.set_page_bridge(page_bridge_installer());    // bridge/page_bridge.h
//   builder.register_module(...);                        // extension modules, in order
//   builder.set_setup_hook(...).set_shell_commands(...);
//   builder.run_app(std::move(context), make_platform_backend());
//
// run_app appends the built-in modules after the extension modules, registers the
// app scheme ("appshell", served by context::serve_app_request), installs the page
// bridge, starts the modules, runs the event loop on the calling (main) thread and
// calls the setup hook once when the loop is ready. The loop ends when the last
// window has closed, or through App::exit (the "process" module).
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "context/application_context.h"
#include "windowshell/backend.h"
#include "windowshell/event_target.h"
#include "windowshell/installed_menu.h"
#include "windowshell/run_key.h"
#include "windowshell/module.h"
#include "windowshell/page_link.h"
#include "windowshell/scheme.h"
#include "windowshell/task_runtime.h"
#include "windowshell/window.h"
#include "windowshell/window_builder.h"

namespace appshell::windowshell {

inline constexpr std::string_view kAppScheme = "appshell";

class App;

template <typename R>
struct AsResult { using type = Result<R>; };
template <typename T>
struct AsResult<Result<T>> { using type = Result<T>; };
template <>
struct AsResult<void> { using type = Result<void>; };

// Answers success or failure; a failure ends run_app with that error.
using SetupHook = std::function<Result<void>(App&)>;

// Window notices, delivered on the main thread.
struct WindowMoved { PhysicalPosition position; };
struct WindowResized { PhysicalSize size; };
struct WindowCloseRequested {};
struct WindowDestroyed {};
using WindowEvent = std::variant<WindowMoved, WindowResized, WindowCloseRequested, WindowDestroyed>;

using WindowEventListener = std::function<void(Window&, const WindowEvent&)>;
using WindowCreatedListener = std::function<void(Window&)>;
using PageLoadListener = std::function<void(Webview&, PageLoad, const std::string& url)>;
using ExitListener = std::function<void()>;
using EventListener = std::function<void(const nlohmann::json& payload)>;

class App : private BackendHost {
 public:
  // `modules` in their final order (extension modules, then built-ins).
  // `shell_commands`: the commands whose names do not begin with "plugin:".
  App(context::ApplicationContext context, RunKey key, std::vector<Module> modules,
      CommandTable shell_commands, std::unique_ptr<Backend> backend);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const context::ApplicationContext& context() const { return context_; }
  const RunKey& run_key() const { return key_; }
  const std::vector<Module>& modules() const { return modules_; }
  const Module* find_module(std::string_view name) const;
  // The shell command of exactly this name, or null.
  const Command* find_shell_command(std::string_view name) const;

  // Windows (build_window on the main thread only).
  Result<std::shared_ptr<Window>> build_window(const WindowBuilder& builder);
  std::shared_ptr<Window> window(std::string_view label) const;
  std::vector<std::shared_ptr<Window>> windows() const;
  std::shared_ptr<Webview> webview(std::string_view label) const;
  std::vector<std::shared_ptr<Webview>> webviews() const;
  std::vector<Monitor> monitors();
  Result<PhysicalPosition> cursor_position();
  // The start-up script list of a new web view (see startup_scripts.h).
  std::vector<std::string> startup_scripts_for(const WindowBuilder& builder) const;

  // Threads.
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
  // Any thread; false when the loop is gone (the job is released without running).
  bool post_to_main(std::function<void()> job);
  // Runs `job` on the main thread and answers its result; on the main thread itself
  // it runs at once. When the loop is gone the job does not run and the answer is
  // an error.
  // A job that itself answers a Result<T> gives that Result<T>.
  template <typename F>
  auto run_on_main(F&& job) -> typename AsResult<std::invoke_result_t<F>>::type;
  // Any thread. The runtime lives as long as the app: a task that comes after the
  // loop has ended still runs, and finds the main thread gone (run_on_main's error).
  void spawn_task(Task task) { runtime_.spawn(std::move(task)); }
  TaskRuntime& task_runtime() { return runtime_; }

  // Events: to every page (through the page bridge) and every native listener.
  // Any thread. emit_event_to reaches only the page listeners that hear `target`;
  // emit_event emits to every target.
  void emit_event(std::string_view event, const nlohmann::json& payload);
  void emit_event_to(const EventTarget& target, std::string_view event,
                     const nlohmann::json& payload);
  ListenerId listen_event(std::string event, EventListener listener);
  void unlisten_event(ListenerId id);

  // Native notices (register before or during module start; delivered on the main thread).
  void on_window_event(WindowEventListener listener);
  void on_window_created(WindowCreatedListener listener);
  void on_page_load(PageLoadListener listener);
  void on_exit(ExitListener listener);

  // Custom URI schemes and script message handlers of every web view. Register
  // during start-up (before the first window is built).
  void register_uri_scheme(std::string scheme, SchemeHandler handler);
  void register_message_handler(std::string name, MessageHandler handler);

  // Ends the event loop with `code` after the exit listeners ran (any thread).
  void exit(int code);
  bool exiting() const;

  // Runs the loop (run_app does this); answers the exit code.
  Result<int> run(SetupHook setup_hook);

  Backend& backend() { return *backend_; }

  // The page bridge's link (page_link.h); null until run_app installs the bridge,
  // once, before the loop runs.
  PageLink* page_link() const { return page_link_.get(); }
  void set_page_link(std::unique_ptr<PageLink> link);

  // The application's menu (any thread); install_app_menu sets it.
  InstalledMenu installed_menu() const;
  void set_installed_menu(InstalledMenu menu);

 private:
  void last_window_closed() override;
  std::shared_ptr<Webview> find_webview(const NativeWebview* native) override;
  void deliver_message(const std::string& handler, ScriptMessage&& message,
                       const NativeWebview* from) override;
  void document_gone(ViewId view) override;
  void window_gone(const std::string& label);
  void fire_exit_once();

  context::ApplicationContext context_;
  RunKey key_;
  std::vector<Module> modules_;
  CommandTable shell_commands_;
  std::unique_ptr<Backend> backend_;
  std::thread::id main_thread_;
  std::unique_ptr<PageLink> page_link_;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Window>, std::less<>> windows_;
  std::map<ListenerId, std::pair<std::string, EventListener>> event_listeners_;
  ListenerId next_listener_ = 1;
  std::map<std::string, MessageHandler, std::less<>> message_handlers_;
  std::vector<WindowEventListener> window_event_listeners_;
  std::vector<WindowCreatedListener> window_created_listeners_;
  std::vector<PageLoadListener> page_load_listeners_;
  std::vector<ExitListener> exit_listeners_;
  bool exit_fired_ = false;
  InstalledMenu installed_menu_;
  // Last, so that it goes first: the tasks still queued run while the rest of the
  // app is intact.
  TaskRuntime runtime_;
};

class AppBuilder {
 public:
  // The builder with the window shell's defaults; draws the per-run key. No entropy
  // ends the process with the failed expectation and the system error.
  static AppBuilder with_defaults();
  explicit AppBuilder(RunKey key) : key_(key) {}

  // Ordered; a name registered again removes the earlier entry and appends the new one.
  AppBuilder& register_module(Module module);
  AppBuilder& set_setup_hook(SetupHook hook);
  AppBuilder& set_shell_commands(CommandTable commands);
  // Without one, run_app builds an app whose pages have no bridge.
  AppBuilder& set_page_bridge(PageBridgeInstaller installer);

  const std::vector<Module>& modules() const { return modules_; }
  const RunKey& run_key() const { return key_; }

  // Builds the application on `backend` and runs it on the calling thread, which
  // must be the main thread; answers the exit code or the error that ended it. The
  // application itself stays alive until the process ends.
  Result<int> run_app(context::ApplicationContext context, std::unique_ptr<Backend> backend) &&;

 private:
  RunKey key_;
  std::vector<Module> modules_;
  SetupHook setup_hook_;
  CommandTable shell_commands_;
  PageBridgeInstaller page_bridge_;
};

// The registered modules followed by the built-in ones, the core's (builtin_modules.h)
// and the page bridge's together in name order, as run_app orders them.
std::vector<Module> with_builtin_modules(std::vector<Module> registered, std::vector<Module> bridge_modules);

// ---- implementation of the template ----

template <typename F>
auto App::run_on_main(F&& job) -> typename AsResult<std::invoke_result_t<F>>::type {
  using R = std::invoke_result_t<F>;
  using Out = typename AsResult<R>::type;
  if (on_main_thread()) {
    if constexpr (std::is_void_v<R>) {
      job();
      return Out{};
    } else {
      return Out(job());
    }
  }
  // The promise lives in the posted job; if the job is released unrun, the broken
  // promise tells the waiting caller.
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  bool queued = post_to_main([promise, job = std::forward<F>(job)]() mutable {
    if constexpr (std::is_void_v<R>) {
      job();
      promise->set_value();
    } else {
      promise->set_value(job());
    }
  });
  promise.reset();
  if (!queued) return Out(Error{"the main thread no longer runs jobs"});
  try {
    if constexpr (std::is_void_v<R>) {
      future.get();
      return Out{};
    } else {
      return Out(future.get());
    }
  } catch (const std::future_error&) {
    return Out(Error{"the main thread no longer runs jobs"});
  }
}

}  // namespace appshell::windowshell
