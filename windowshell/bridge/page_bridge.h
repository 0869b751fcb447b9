#pragma once
// The page bridge in the window shell: the bridge's start-up scripts, the ipc scheme
// and message handler through which pages call commands, and the delivery of events
// and channel items to pages.
//
// run_app calls install_page_bridge once, after the modules are in place; from then
// on the App owns the bridge state, reachable through page_bridge_of (any thread).
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "windowshell/bridge/channel_state.h"
#include "windowshell/bridge/event_listeners.h"
#include "windowshell/bridge/run_key.h"
#include "windowshell/scheme.h"

namespace appshell::windowshell {

class App;
class Webview;
class NativeWebview;
class CallIntake;

struct PageBridgeInputs {
  const RunKey& key;              // the per-run key
  std::string_view window_label;  // of the web view being created
  std::string_view webview_label;
  std::string_view platform;      // target_platform().platform
  bool freeze_object_prototype = false;
};

// The bridge's start-up scripts of one web view, first in its start-up list: message
// bridge, shell marker, transport (with the key), labels, bridge core.
std::vector<std::string> page_bridge_startup_scripts(const PageBridgeInputs& inputs);

// Gives the app its bridge, registers the ipc scheme and the "ipc" message handler
// with the app, and follows page loads so that what a document leaves behind is
// dropped with it.
void install_page_bridge(App& app);

// Delivers an event emitted to `target` to every page's subscribed listeners (any
// thread). App::emit_event_to calls it before the native listeners.
void deliver_event_to_pages(App& app, std::string_view event, const nlohmann::json& payload,
                            const EventTarget& target);

// What the bridge keeps for one App.
class PageBridge {
 public:
  explicit PageBridge(App& app);
  ~PageBridge();

  App& app() const { return app_; }
  const std::string& key_text() const { return key_text_; }
  EventListeners& listeners() { return listeners_; }
  LargeMessageStore& large_messages() { return large_messages_; }
  CallIntake& intake() { return *intake_; }

  // Events to the pages whose listeners hear `target`.
  void deliver(std::string_view event, const nlohmann::json& payload,
               const EventTarget& target);

  // A call with a wrong key is never answered: its request stays open until the
  // document that made it is gone. `view` is the native web view that made it.
  void hold_unanswered(const NativeWebview* view, SchemeResponder responder);

  // A new document starts in `webview`: the old one's listeners, stored channel
  // messages and unanswered requests go.
  void document_started(const Webview& webview);

  // The native web view is going away (main thread, before it is released): its
  // unanswered requests go.
  void view_gone(const NativeWebview* view);

 private:
  App& app_;
  std::string key_text_;
  EventListeners listeners_;
  LargeMessageStore large_messages_;
  std::unique_ptr<CallIntake> intake_;
  // Releases the requests held for `view`.
  void release_held(const NativeWebview* view);

  std::mutex held_mutex_;
  std::multimap<const NativeWebview*, SchemeResponder> held_;
};

// The bridge of `app` (App::page_bridge); null before install_page_bridge.
PageBridge* page_bridge_of(const App& app);

}  // namespace appshell::windowshell
