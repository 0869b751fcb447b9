#include "windowshell/bridge/page_bridge.h"

#include <optional>

#include "windowshell/bridge/bridge_scripts.h"
#include "windowshell/bridge/run_key.h"
#include "context/page_scripts.h"
#include "windowshell/app.h"
#include "windowshell/bridge/call_intake.h"

namespace appshell::windowshell {
namespace {


}  // namespace

std::vector<std::string> page_bridge_startup_scripts(const PageBridgeInputs& inputs) {
  const std::string key = run_key_text(inputs.key);
  return {
      std::string(context::page_script("message_bridge")),
      std::string(context::page_script("shell_marker")),
      transport_script(key, inputs.platform),
      labels_script(inputs.window_label, inputs.webview_label),
      bridge_core_script(inputs.freeze_object_prototype, kDirectPattern),
  };
}

PageBridge::PageBridge(App& app)
    : app_(app),
      key_text_(run_key_text(app.run_key())),
      intake_(std::make_unique<CallIntake>(app, *this)) {}

PageBridge::~PageBridge() = default;

void PageBridge::deliver(std::string_view event, const nlohmann::json& payload,
                         const EventTarget& target) {
  // The event's item is written out once, whatever the number of pages.
  std::optional<EventItemText> item;
  for (const auto& webview : app_.webviews()) {
    auto ids = listeners_.matching(webview->label(), event, target);
    if (ids.empty()) continue;
    if (!item) item = event_item_text(event, payload);
    webview->eval(dispatch_script(*item, ids));
  }
}

void PageBridge::hold_unanswered(const NativeWebview* view, SchemeResponder responder) {
  std::lock_guard lock(held_mutex_);
  held_.emplace(view, std::move(responder));
}

void PageBridge::release_held(const NativeWebview* view) {
  std::vector<SchemeResponder> gone;
  {
    std::lock_guard lock(held_mutex_);
    auto [first, last] = held_.equal_range(view);
    for (auto it = first; it != last; ++it) gone.push_back(std::move(it->second));
    held_.erase(first, last);
  }
  // Released here, outside the lock: their document is on its way out.
}

void PageBridge::document_started(const Webview& webview) {
  listeners_.drop_webview(webview.label());
  large_messages_.drop_webview(webview.label());
  if (const NativeWebview* view = webview.native()) release_held(view);
}

void PageBridge::view_gone(const NativeWebview* view) {
  if (view) release_held(view);
}

PageBridge* page_bridge_of(const App& app) { return app.page_bridge(); }

void install_page_bridge(App& app) {
  PageBridge* state = app.set_page_bridge(std::make_unique<PageBridge>(app));
  app.register_uri_scheme(std::string(kIpcScheme),
                          [state](SchemeRequest&& request, SchemeResponder&& responder) {
                            state->intake().take_request(std::move(request), std::move(responder));
                          });
  app.register_message_handler("ipc", [state](ScriptMessage&& message) {
    state->intake().take_message(std::move(message));
  });
  app.on_page_load([state](Webview& webview, PageLoad load, const std::string&) {
    if (load == PageLoad::Committed) state->document_started(webview);
  });
}

void deliver_event_to_pages(App& app, std::string_view event, const nlohmann::json& payload,
                            const EventTarget& target) {
  PageBridge* state = app.page_bridge();
  if (!state) return;
  state->deliver(event, payload, target);
}

}  // namespace appshell::windowshell
