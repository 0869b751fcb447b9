#pragma once
// The page bridge as the window-shell core knows it. The bridge (windowshell/bridge/)
// sits above the core: it implements PageLink and hands run_app a PageBridgeInstaller;
// the core calls the link and never the bridge itself.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "windowshell/event_target.h"
#include "windowshell/invocation.h"
#include "windowshell/module.h"
#include "windowshell/page_channel.h"
#include "windowshell/scheme.h"

namespace appshell::windowshell {

class App;
class NativeWebview;

class PageLink {
 public:
  virtual ~PageLink() = default;

  // The bridge's start-up scripts of a new web view, first in its start-up list.
  virtual std::vector<std::string> startup_scripts(std::string_view window_label,
                                                   std::string_view webview_label) const = 0;
  // An event emitted to `target`, for the pages whose listeners hear it (any thread).
  virtual void deliver_event(std::string_view event, const nlohmann::json& payload,
                             const EventTarget& target) = 0;
  // The document of web view `view` (labelled or not) is replaced, or the view is
  // going away (main thread).
  virtual void document_gone(ViewId view) = 0;
  // The channel that argument `value` of `invocation` names, in the calling web view
  // (any thread). A link without channels answers an error.
  virtual Result<std::shared_ptr<PageChannel>> open_channel(const Invocation& invocation,
                                                            const nlohmann::json& value) {
    (void)invocation;
    (void)value;
    return Error{"the page bridge has no channels"};
  }
};

// How run_app puts a page bridge in place.
struct PageBridgeInstaller {
  // The bridge's built-in modules; run_app places them among the core's by name.
  std::vector<Module> modules;
  // Runs once the app exists, after the app scheme is registered and before the
  // modules start: registers the bridge's schemes and handlers with the app and
  // answers the link that the app keeps.
  std::function<std::unique_ptr<PageLink>(App&)> install;
};

}  // namespace appshell::windowshell
