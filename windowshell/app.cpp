/*
 * App ties a context, modules, shell commands and a Backend together; windows, listeners, message
 * handlers and the installed menu sit in containers guarded by mutex_. Listener lists are copied
 * under the lock and called after it is released. Windows are built only on the main thread, and
 * the backend's callbacks reach them through weak pointers and through window_gone, which takes a
 * window out of the map. AppBuilder gathers modules, commands, a setup hook and a page bridge;
 * run_app makes an App that is never freed, serves the app scheme from the bundle, installs the
 * default menu, starts each module and runs the loop.
 */
#include "windowshell/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "context/serve_app_request.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/default_menu.h"
#include "windowshell/startup_scripts.h"
#include "windowshell/target_platform.h"

namespace appshell::windowshell {

// ---- App ----

App::App(context::ApplicationContext context, RunKey key, std::vector<Module> modules,
         CommandTable shell_commands, std::unique_ptr<Backend> backend)
    : context_(std::move(context)),
      key_(key),
      modules_(std::move(modules)),
      shell_commands_(std::move(shell_commands)),
      backend_(std::move(backend)),
      main_thread_(std::this_thread::get_id()),
      runtime_(default_task_workers()) {}

App::~App() = default;

// Linear search; gives the first module with that name, or null.
const Module* App::find_module(std::string_view name) const {
  for (const Module& m : modules_) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

const Command* App::find_shell_command(std::string_view name) const {
  return find_command(shell_commands_, name);
}

// Bridge scripts come only when a page link is set; the modules, global API scripts and zoom-key
// setting join them, and assemble_startup_scripts decides the final list.
std::vector<std::string> App::startup_scripts_for(const WindowBuilder& builder) const {
  const std::string& label = builder.entry.label;
  StartupScriptInputs inputs;
  if (page_link_) inputs.bridge_scripts = page_link_->startup_scripts(label, label);
  inputs.modules = modules_;
  inputs.global_api_scripts = context_.globalApiScripts;
  inputs.zoom_hotkeys = builder.entry.zoomHotkeysEnabled;
  const std::string zoom_keys = zoom_keys_script(target_platform());
  inputs.zoom_keys_script = zoom_keys;
  return assemble_startup_scripts(inputs);
}

// The label check and the insertion below are in separate lock scopes; a window of the same label
// cannot be added between them because only the main thread gets past the first check.
Result<std::shared_ptr<Window>> App::build_window(const WindowBuilder& builder) {
  if (!on_main_thread()) return Error{"windows are built on the main thread"};
  const std::string& label = builder.entry.label;
  {
    std::lock_guard lock(mutex_);
    if (windows_.contains(label)) return Error{"a window with the label `" + label + "` already exists"};
  }
  auto window = std::make_shared<Window>(*this, label);
  auto webview = std::make_shared<Webview>(*this, label, label);
  std::string start_page = entry_page_url(builder.entry);
  // The web view's origin is taken from its start page URL.
  webview->set_origin(origin_text(start_page));

  WindowOptions window_spec{builder, {label, std::move(start_page), startup_scripts_for(builder)},
                             context_.windowIcon};

  // Callbacks hold only weak pointers, so they do not keep the Window or Webview alive; once those
  // are gone their events are dropped.
  std::weak_ptr<Window> weak_window = window;
  std::weak_ptr<Webview> weak_webview = webview;
  auto notify = [this, weak_window](WindowEvent event) {
    auto w = weak_window.lock();
    if (!w) return;
    std::vector<WindowEventListener> listeners;
    {
      std::lock_guard lock(mutex_);
      listeners = window_event_listeners_;
    }
    for (auto& listener : listeners) listener(*w, event);
  };
  WindowCallbacks callbacks;
  callbacks.moved = [notify](PhysicalPosition p) { notify(WindowMoved{p}); };
  callbacks.resized = [notify](PhysicalSize s) { notify(WindowResized{s}); };
  callbacks.close_requested = [notify] { notify(WindowCloseRequested{}); };
  // Listeners hear of the destruction before window_gone takes the window out of the map, so
  // App::window(label) still finds it while they run.
  callbacks.destroyed = [this, notify, label] {
    notify(WindowDestroyed{});
    window_gone(label);
  };
  callbacks.page_load = [this, weak_webview](PageLoad load, const std::string& url) {
    auto v = weak_webview.lock();
    if (!v) return;
    v->note_url(url);
    // The web view keeps its zoom across documents, but each document's zoom keys
    // start at level 1: set the view back, so that both agree.
    if (load == PageLoad::Committed) (void)v->set_zoom(1.0);
    std::vector<PageLoadListener> listeners;
    {
      std::lock_guard lock(mutex_);
      listeners = page_load_listeners_;
    }
    for (auto& listener : listeners) listener(*v, load, url);
  };
  // Without a policy every page-opened window is denied; the opener is the requesting web view, or
  // null if it is already gone.
  callbacks.new_window = [policy = builder.new_window_policy, weak_webview](NewWindowRequest&& request) {
    if (!policy) return NewWindowResponse::Deny;
    request.opener = weak_webview.lock();
    return policy(request);
  };

  // A failure here returns before the window enters the map, so the label stays free.
  auto native = backend_->create_window(window_spec, std::move(callbacks));
  if (!native) return Error{native.error()};
  window->attach(std::move(native.value()), webview);
  {
    std::lock_guard lock(mutex_);
    windows_.emplace(label, window);
  }
  // Created-listeners run only once the window is in the map and attached.
  std::vector<WindowCreatedListener> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = window_created_listeners_;
  }
  for (auto& listener : listeners) listener(*window);
  return window;
}

// Looks up and erases under the lock; a label not in the map, e.g. on a second call, ends here.
void App::window_gone(const std::string& label) {
  std::shared_ptr<Window> window;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    window = it->second;
    windows_.erase(it);
  }
  // Released on a later turn of the loop, outside the toolkit's destroy notice.
  std::shared_ptr<NativeWindow> native(window->detach());
  post_to_main([native] {});
}

std::shared_ptr<Window> App::window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Window>> App::windows() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Window>> out;
  for (auto& [label, w] : windows_) out.push_back(w);
  return out;
}

// Searches by the web view's own label, not by the map key.
std::shared_ptr<Webview> App::webview(std::string_view label) const {
  std::lock_guard lock(mutex_);
  for (auto& [l, w] : windows_) {
    if (w->webview() && w->webview()->label() == label) return w->webview();
  }
  return nullptr;
}

std::vector<std::shared_ptr<Webview>> App::webviews() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Webview>> out;
  for (auto& [l, w] : windows_) {
    if (w->webview()) out.push_back(w->webview());
  }
  return out;
}

// Runs on the main thread; a failed run gives an empty list, while cursor_position passes its
// Result through.
std::vector<Monitor> App::monitors() {
  auto result = run_on_main([this] { return backend_->monitors(); });
  return result ? std::move(result).value() : std::vector<Monitor>{};
}

Result<PhysicalPosition> App::cursor_position() {
  return run_on_main([this] { return backend_->cursor_position(); });
}

// Maps the backend's native pointer to its Webview by scanning every window; a null or unknown
// pointer gives null.
std::shared_ptr<Webview> App::find_webview(const NativeWebview* native) {
  if (!native) return nullptr;
  std::lock_guard lock(mutex_);
  for (auto& [l, w] : windows_) {
    auto v = w->webview();
    if (v && v->native() == native) return v;
  }
  return nullptr;
}

bool App::post_to_main(std::function<void()> job) { return backend_->post(std::move(job)); }

// Set in run_app before the loop starts and before any module is started.
void App::set_page_link(std::unique_ptr<PageLink> link) { page_link_ = std::move(link); }

InstalledMenu App::installed_menu() const {
  std::lock_guard lock(mutex_);
  return installed_menu_;
}

void App::set_installed_menu(InstalledMenu menu) {
  std::lock_guard lock(mutex_);
  installed_menu_ = std::move(menu);
}

void App::emit_event(std::string_view event, const nlohmann::json& payload) {
  emit_event_to(EventTarget{}, event, payload);
}

// The page link gets the event first; then in-process listeners whose name matches exactly,
// collected under the lock and called outside it.
void App::emit_event_to(const EventTarget& target, std::string_view event,
                        const nlohmann::json& payload) {
  if (page_link_) page_link_->deliver_event(event, payload, target);
  std::vector<EventListener> listeners;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, entry] : event_listeners_) {
      if (entry.first == event) listeners.push_back(entry.second);
    }
  }
  for (auto& listener : listeners) listener(payload);
}

// Each id is the next value of a counter; unlisten_event with an unknown id erases nothing.
ListenerId App::listen_event(std::string event, EventListener listener) {
  std::lock_guard lock(mutex_);
  ListenerId id = next_listener_++;
  event_listeners_.emplace(id, std::make_pair(std::move(event), std::move(listener)));
  return id;
}

void App::unlisten_event(ListenerId id) {
  std::lock_guard lock(mutex_);
  event_listeners_.erase(id);
}

// Listeners added by these four methods are kept for the life of the App; none can be removed.
void App::on_window_event(WindowEventListener listener) {
  std::lock_guard lock(mutex_);
  window_event_listeners_.push_back(std::move(listener));
}
void App::on_window_created(WindowCreatedListener listener) {
  std::lock_guard lock(mutex_);
  window_created_listeners_.push_back(std::move(listener));
}
void App::on_page_load(PageLoadListener listener) {
  std::lock_guard lock(mutex_);
  page_load_listeners_.push_back(std::move(listener));
}
void App::on_exit(ExitListener listener) {
  std::lock_guard lock(mutex_);
  exit_listeners_.push_back(std::move(listener));
}

// Wraps the handler so each request carries the Webview it came from, found by find_webview.
void App::register_uri_scheme(std::string scheme, SchemeHandler handler) {
  backend_->register_uri_scheme(scheme, [this, handler = std::move(handler)](
                                            SchemeRequest&& request, SchemeResponder&& responder,
                                            const NativeWebview* from) {
    request.webview = find_webview(from);
    handler(std::move(request), std::move(responder));
  });
}

// A second handler under the same name replaces the first.
void App::register_message_handler(std::string name, MessageHandler handler) {
  std::lock_guard lock(mutex_);
  message_handlers_[std::move(name)] = std::move(handler);
}

// The sender is resolved before the lookup; a message with no handler is dropped, and the handler
// is copied out and called with the lock released.
void App::deliver_message(const std::string& name, ScriptMessage&& message, const NativeWebview* from) {
  message.webview = find_webview(from);
  MessageHandler handler;
  {
    std::lock_guard lock(mutex_);
    auto it = message_handlers_.find(name);
    if (it == message_handlers_.end()) return;
    handler = it->second;
  }
  handler(std::move(message));
}

void App::document_gone(ViewId view) {
  if (page_link_) page_link_->document_gone(view);
}

// The flag is tested and set under the lock, so exit listeners run once although both exit and run
// call this.
void App::fire_exit_once() {
  std::vector<ExitListener> listeners;
  {
    std::lock_guard lock(mutex_);
    if (exit_fired_) return;
    exit_fired_ = true;
    listeners = exit_listeners_;
  }
  for (auto& listener : listeners) listener();
}

bool App::exiting() const {
  std::lock_guard lock(mutex_);
  return exit_fired_;
}

// From another thread the work is posted to the main thread; the exit listeners always run before
// the backend is told to quit.
void App::exit(int code) {
  auto finish = [this, code] {
    fire_exit_once();
    backend_->quit(code);
  };
  if (on_main_thread()) {
    finish();
  } else {
    post_to_main(finish);
  }
}

// Closing the last window exits with code 0.
void App::last_window_closed() { exit(0); }

// A failed init returns before the loop. A failing setup hook records its error and quits with 1;
// after the loop exit listeners fire if exit has not already fired them, and a recorded setup
// error takes the place of the loop's code.
Result<int> App::run(SetupHook setup_hook) {
  auto init = backend_->init(*this);
  if (!init) return Error{init.error()};
  std::optional<std::string> setup_error;
  auto code = backend_->run([&] {
    if (!setup_hook) return;
    auto result = setup_hook(*this);
    if (!result) {
      setup_error = result.error();
      backend_->quit(1);
    }
  });
  fire_exit_once();
  if (setup_error) return Error{*setup_error};
  return code;
}

// ---- AppBuilder ----

AppBuilder AppBuilder::with_defaults() {
  // Without a run key no builder is made; the process aborts.
  auto key = draw_run_key();
  if (!key) {
    std::fprintf(stderr, "failed to draw the page bridge's per-run key from the system's entropy source: %s\n",
                 key.error().c_str());
    std::abort();
  }
  return AppBuilder(*key);
}

// A module with the name of an earlier one replaces it and moves to the end.
AppBuilder& AppBuilder::register_module(Module module) {
  std::erase_if(modules_, [&](const Module& m) { return m.name == module.name; });
  modules_.push_back(std::move(module));
  return *this;
}

AppBuilder& AppBuilder::set_setup_hook(SetupHook hook) {
  setup_hook_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::set_shell_commands(CommandTable commands) {
  shell_commands_ = std::move(commands);
  return *this;
}

AppBuilder& AppBuilder::set_page_bridge(PageBridgeInstaller installer) {
  page_bridge_ = std::move(installer);
  return *this;
}

// Built-ins and bridge modules are ranked by their place in builtin_page_script_order, a name not
// in it ranking after all four listed ones, then by name. Each in turn drops a registered module
// of the same name and is appended, so registered modules keep their order at the front and
// built-ins win on a clash.
std::vector<Module> with_builtin_modules(std::vector<Module> registered, std::vector<Module> bridge_modules) {
  std::vector<Module> builtins = builtin_modules();
  std::move(bridge_modules.begin(), bridge_modules.end(), std::back_inserter(builtins));
  // Those with a page script first, in the order their scripts run (path, event,
  // window, webview); the others by name.
  auto rank = [](const Module& m) {
    const auto& order = builtin_page_script_order();
    return std::pair(std::find(order.begin(), order.end(), m.name) - order.begin(), std::string_view(m.name));
  };
  std::stable_sort(builtins.begin(), builtins.end(), [&](const Module& a, const Module& b) { return rank(a) < rank(b); });
  for (Module& builtin : builtins) {
    std::erase_if(registered, [&](const Module& m) { return m.name == builtin.name; });
    registered.push_back(std::move(builtin));
  }
  return registered;
}

Result<int> AppBuilder::run_app(context::ApplicationContext context, std::unique_ptr<Backend> backend) && {
  // The application lives until the process ends, never destroyed: detached command
  // tasks may still reach it (and its windows) after the loop has ended; they then
  // find the main thread gone instead of freed memory.
  App& app = *new App(std::move(context), key_,
                      with_builtin_modules(std::move(modules_), std::move(page_bridge_.modules)),
                      std::move(shell_commands_), std::move(backend));

  // The pointer stays valid because the App, and with it its context, is never destroyed.
  const context::AssetBundle* assets = &app.context().assets;
  assets->setup();
  app.register_uri_scheme(std::string(kAppScheme), [assets](SchemeRequest&& request, SchemeResponder&& responder) {
    // A window that a page opened itself has no labelled web view: it shares its
    // opener's origin, the app origin.
    std::string origin = request.webview ? request.webview->origin() : std::string(context::kAppOrigin);
    responder.respond(context::serve_app_request(*assets, request.url, origin));
  });
  // The page link is installed before any window is built, so startup_scripts_for includes its
  // bridge scripts.
  if (page_bridge_.install) app.set_page_link(page_bridge_.install(app));
  // The default menu: no menu of the program's own is ever set.
  auto menu = build_default_menu(app);
  if (!menu) return Error{"failed to build the default menu: " + menu.error()};
  install_app_menu(app, std::move(menu).value());
  // Modules start in the order with_builtin_modules gave them, before the loop and before the
  // setup hook.
  for (const Module& module : app.modules()) {
    if (module.start) module.start(app);
  }
  return app.run(std::move(setup_hook_));
}

}  // namespace appshell::windowshell
