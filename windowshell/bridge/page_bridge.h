#pragma once
// The page bridge above the window shell's core: the bridge's start-up scripts, the
// ipc scheme and message handler through which pages call commands, and the delivery
// of events and channel items to pages.
//
// The shell hands page_bridge_installer() to its AppBuilder; run_app installs the
// bridge once, after the app scheme, and from then on the App owns it as its
// PageLink, reachable through page_bridge_of (any thread).
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "windowshell/bridge/call_intake.h"
#include "windowshell/bridge/channel_state.h"
#include "windowshell/bridge/event_listeners.h"
#include "windowshell/page_link.h"

namespace appshell::windowshell {

class App;
class Webview;
class NativeWebview;

// The bridge's built-in modules (event, resources) and its installation: the ipc
// scheme, the "ipc" message handler, and following page loads so that what a
// document leaves behind is dropped with it.
PageBridgeInstaller page_bridge_installer();

// What the bridge keeps for one App.
class PageBridge final : public PageLink {
 public:
  explicit PageBridge(App& app);

  App& app() const { return app_; }
  EventListeners& listeners() { return listeners_; }
  LargeMessageStore& large_messages() { return large_messages_; }
  CallIntake& intake() { return intake_; }

  // Shell marker, transport (with the key), labels, bridge core.
  std::vector<std::string> startup_scripts(std::string_view window_label,
                                           std::string_view webview_label) const override;

  // Events to the pages whose listeners hear `target`.
  void deliver_event(std::string_view event, const nlohmann::json& payload,
                     const EventTarget& target) override;

  // A new document starts in `webview`: the old one's listeners and stored channel
  // messages go.
  void document_started(const Webview& webview);

  // The document of any web view is replaced or the view goes: its unanswered
  // requests go.
  void document_gone(ViewId view) override;

  // A channel of the calling web view (Channel::from_arg).
  Result<std::shared_ptr<PageChannel>> open_channel(const Invocation& invocation,
                                                    const nlohmann::json& value) override;

 private:
  App& app_;
  std::string key_text_;
  EventListeners listeners_;
  LargeMessageStore large_messages_;
  CallIntake intake_;
};

// The bridge of `app`; null before run_app installs it.
PageBridge* page_bridge_of(const App& app);

}  // namespace appshell::windowshell
