// The built-in app module: the application's identity, its bundle and the
// listeners for the application's own events.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "windowshell/app.h"
#include "windowshell/appshell_version.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/command_args.h"
#include "windowshell/command_table.h"
#include "windowshell/target_platform.h"

namespace appshell::windowshell {

namespace {

using nlohmann::json;

// The listeners that pages register for the application's events. Linux gives the
// application no events of its own (a back button, a reopen request are other
// platforms' notions), so the listeners are kept, to be removed again, and never
// called. A web view's listeners go with its document, so a page that reloads
// leaves nothing behind.
class AppListeners {
 public:
  std::uint32_t add(std::string webview, std::string event, std::string handler) {
    std::lock_guard lock(mutex_);
    const std::uint32_t id = next_++;
    listeners_[id] = {std::move(webview), std::move(event), std::move(handler)};
    return id;
  }

  bool remove(const std::string& webview, const std::string& event, std::uint32_t id) {
    std::lock_guard lock(mutex_);
    auto found = listeners_.find(id);
    if (found == listeners_.end() || found->second.webview != webview || found->second.event != event) return false;
    listeners_.erase(found);
    return true;
  }

  void drop_webview(const std::string& webview) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const auto& entry) { return entry.second.webview == webview; });
  }

 private:
  struct Listener {
    std::string webview;
    std::string event;
    std::string handler;  // the page's channel, as it sent it
  };
  std::mutex mutex_;
  std::map<std::uint32_t, Listener> listeners_;
  std::uint32_t next_ = 1;
};

// A command that answers one fact of the running application.
template <typename Fact>
Command fact(Fact fact_of) {
  return {RunOn::Inline, [fact_of](Invocation inv) {
            if (inv.app == nullptr) return inv.call.reject_text("the application is not running");
            inv.call.resolve(fact_of(*inv.app));
          }};
}

}  // namespace

Module builtin_app_module() {
  auto listeners = std::make_shared<AppListeners>();
  Module module;
  module.name = "app";
  module.commands = {
      {"name", fact([](App& app) { return json(app.context().packageIdentity.name); })},
      {"version", fact([](App& app) { return json(app.context().packageIdentity.version.to_string()); })},
      {"identifier", fact([](App& app) { return json(app.context().config.bundleId); })},
      {"appshell_version", fact([](App&) { return json(kAppShellVersion); })},
      {"bundle_type", fact([](App&) { return json(target_platform().update_bundle_type); })},
      // Any number of windows, each with its own label.
      {"supports_multiple_windows", fact([](App&) { return json(true); })},
      {"register_listener", {RunOn::Inline, [listeners](Invocation inv) {
         const Args args(inv);
         Result<std::string> event = args.string("event");
         if (!event) return inv.call.reject_text(event.error());
         if (event->empty()) return inv.call.reject_text(args.invalid("event", "expected an event name").message);
         Result<std::string> handler = args.string("handler");
         if (!handler) return inv.call.reject_text(handler.error());
         inv.call.resolve(listeners->add(inv.webview_label, std::move(*event), std::move(*handler)));
       }}},
      {"remove_listener", {RunOn::Inline, [listeners](Invocation inv) {
         const Args args(inv);
         Result<std::string> event = args.string("event");
         if (!event) return inv.call.reject_text(event.error());
         Result<std::uint32_t> id = args.integer<std::uint32_t>("id");
         if (!id) return inv.call.reject_text(id.error());
         if (!listeners->remove(inv.webview_label, *event, *id))
           return inv.call.reject_text("no listener " + std::to_string(*id) + " for the event `" + *event + "`");
         inv.call.resolve(nullptr);
       }}},
  };
  module.start = [listeners](App& app) {
    app.on_page_load([listeners](Webview& webview, PageLoad load, const std::string&) {
      if (load == PageLoad::Committed) listeners->drop_webview(webview.label());
    });
  };
  return module;
}

}  // namespace appshell::windowshell
