/*
 * Holds the bridge state of one App. page_bridge_installer creates the PageBridge and routes ipc
 * scheme requests and "ipc" script messages to its CallIntake. On every committed page load, it
 * drops that web view's listeners and stored channel messages. Events reach pages through
 * deliver_event, which asks the listener table about each web view and runs one dispatch script in
 * each web view that has matches.
 */
#include "windowshell/bridge/page_bridge.h"

#include <memory>
#include <optional>

#include "context/page_scripts.h"
#include "windowshell/app.h"
#include "windowshell/bridge/bridge_scripts.h"
#include "windowshell/bridge/channel.h"
#include "windowshell/bridge/event_module.h"
#include "windowshell/bridge/resources_module.h"
#include "windowshell/run_key.h"
#include "windowshell/target_platform.h"

namespace appshell::windowshell {

// Members start in declaration order, so key_text_ and large_messages_ are ready before intake_ is
// built with references to them.
PageBridge::PageBridge(App& app)
    : app_(app), key_text_(run_key_text(app.run_key())), intake_(app, key_text_, large_messages_) {}

std::vector<std::string> PageBridge::startup_scripts(std::string_view window_label,
                                                     std::string_view webview_label) const {
  return {
      std::string(context::page_script("shell_marker")),
      transport_script(key_text_, target_platform().platform),
      labels_script(window_label, webview_label),
      bridge_core_script(app_.context().config.freezeObjectPrototype, kDirectPattern),
  };
}

void PageBridge::deliver_event(std::string_view event, const nlohmann::json& payload,
                               const EventTarget& target) {
  // The event's item is written out once, whatever the number of pages.
  std::optional<EventItemText> item;
  for (const auto& webview : app_.webviews()) {
    auto ids = listeners_.matching(webview->label(), event, target);
    if (ids.empty()) continue;
    // The item is built lazily, so an event that no page listens for is never serialized.
    if (!item) item = event_item_text(event, payload);
    webview->eval(dispatch_script(*item, ids));
  }
}

void PageBridge::document_started(const Webview& webview) {
  // Both tables are keyed by label, so a reloaded page starts with no listeners and no stored
  // messages.
  listeners_.drop_webview(webview.label());
  large_messages_.drop_webview(webview.label());
}

void PageBridge::document_gone(ViewId view) { intake_.document_gone(view); }

Result<std::shared_ptr<PageChannel>> PageBridge::open_channel(const Invocation& invocation,
                                                              const nlohmann::json& value) {
  auto channel = Channel::from_arg(invocation, value);
  if (!channel) return Error{channel.error()};
  return std::shared_ptr<PageChannel>(std::move(channel).value());
}

// The cast yields null while no link is set or when the App's link is another kind of PageLink.
PageBridge* page_bridge_of(const App& app) { return dynamic_cast<PageBridge*>(app.page_link()); }

PageBridgeInstaller page_bridge_installer() {
  PageBridgeInstaller installer;
  installer.modules.push_back(builtin_event_module());
  installer.modules.push_back(builtin_resources_module());
  installer.install = [](App& app) -> std::unique_ptr<PageLink> {
    auto bridge = std::make_unique<PageBridge>(app);
    // The handlers below capture this raw pointer; the bridge lives on because the App takes the
    // returned unique_ptr.
    PageBridge* state = bridge.get();
    app.register_uri_scheme(std::string(kIpcScheme),
                            [state](SchemeRequest&& request, SchemeResponder&& responder) {
                              state->intake().take_request(std::move(request), std::move(responder));
                            });
    app.register_message_handler("ipc", [state](ScriptMessage&& message) {
      state->intake().take_message(std::move(message));
    });
    app.on_page_load([state](Webview& webview, PageLoad load, const std::string&) {
      // Only Committed loads clear state; other load events leave it in place.
      if (load == PageLoad::Committed) state->document_started(webview);
    });
    return bridge;
  };
  return installer;
}

}  // namespace appshell::windowshell
