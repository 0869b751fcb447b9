/*
 * Keeps one page bridge per App in a process-wide map guarded by a mutex, and wires that bridge
 * into the app. The IPC scheme and the "ipc" message handler feed its call intake, and each
 * committed page load clears that web view's state. The bridge sends events to the web views whose
 * listeners match. It holds unanswered scheme responders until their document is replaced.
 */
#include "windowshell/page_bridge.h"

#include <map>

#include "context/bridge/bridge_scripts.h"
#include "context/bridge/invoke_key.h"
#include "context/page_scripts.h"
#include "windowshell/app.h"
#include "windowshell/call_intake.h"
#include "windowshell/builtin_event.h"

namespace appshell::windowshell {
namespace {

namespace bridge = context::bridge;

std::mutex& bridges_mutex() {
  static std::mutex mutex;
  return mutex;
}

// One bridge per App; an App lives for the whole run, so entries are never removed.
std::map<const App*, std::unique_ptr<PageBridge>>& bridges() {
  static std::map<const App*, std::unique_ptr<PageBridge>> all;
  return all;
}

}  // namespace

std::vector<std::string> page_bridge_startup_scripts(const PageBridgeInputs& inputs) {
  // The app's invoke key goes into the transport script as text.
  const std::string key = bridge::invoke_key_text(inputs.key);
  return {
      std::string(context::page_script("message_bridge")),
      std::string(context::page_script("shell_marker")),
      bridge::transport_script(key, inputs.platform),
      bridge::labels_script(inputs.window_label, inputs.webview_label),
      bridge::bridge_core_script(inputs.freeze_object_prototype, bridge::kDirectPattern),
  };
}

PageBridge::PageBridge(App& app)
    : app_(app),
      key_text_(bridge::invoke_key_text(app.run_key())),
      intake_(std::make_unique<CallIntake>(app, *this)) {}

PageBridge::~PageBridge() = default;

void PageBridge::deliver(std::string_view event, const nlohmann::json& payload,
                         const bridge::EventTarget& target) {
  for (const auto& webview : app_.webviews()) {
    // Only web views with at least one matching listener get a script, and that script carries
    // just those listener ids.
    auto ids = listeners_.matching(webview->label(), event, target);
    if (ids.empty()) continue;
    webview->eval(bridge::dispatch_script(event, payload, ids));
  }
}

void PageBridge::hold_unanswered(const std::string& webview, SchemeResponder responder) {
  std::lock_guard lock(held_mutex_);
  held_.emplace_back(webview, std::move(responder));
}

void PageBridge::document_started(const Webview& webview) {
  // Listeners and pending large messages are keyed by label, so a new document starts with none
  // left from the old one.
  listeners_.drop_webview(webview.label());
  large_messages_.drop_webview(webview.label());
  std::vector<SchemeResponder> gone;
  {
    std::lock_guard lock(held_mutex_);
    for (auto it = held_.begin(); it != held_.end();) {
      if (it->first == webview.label()) {
        gone.push_back(std::move(it->second));
        it = held_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Released here, outside the lock: their document is on its way out.
}

PageBridge* page_bridge_of(const App& app) {
  std::lock_guard lock(bridges_mutex());
  auto it = bridges().find(&app);
  return it == bridges().end() ? nullptr : it->second.get();
}

void install_page_bridge(App& app) {
  PageBridge* state;
  {
    std::lock_guard lock(bridges_mutex());
    // operator[] makes the slot if it is absent. The bridge is stored before the handlers below
    // capture its raw pointer, and that pointer stays valid because entries are never erased.
    auto& slot = bridges()[&app];
    slot = std::make_unique<PageBridge>(app);
    state = slot.get();
  }
  app.register_uri_scheme(std::string(bridge::kIpcScheme),
                          [state](SchemeRequest&& request, SchemeResponder&& responder) {
                            state->intake().take_request(std::move(request), std::move(responder));
                          });
  app.register_message_handler("ipc", [state](ScriptMessage&& message) {
    state->intake().take_message(std::move(message));
  });
  app.on_page_load([state](Webview& webview, PageLoad load, const std::string&) {
    // Only the Committed stage clears state; other load stages are ignored.
    if (load == PageLoad::Committed) state->document_started(webview);
  });
}

void deliver_event_to_pages(App& app, std::string_view event, const nlohmann::json& payload) {
  PageBridge* state = page_bridge_of(app);
  // When no bridge is installed, the event is dropped silently.
  if (!state) return;
  state->deliver(event, payload, current_emit_target());
}

}  // namespace appshell::windowshell
