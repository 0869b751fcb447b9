#pragma once
// The application's tray icons by identifier, and the resource ids under which web
// views hold them. An icon lives until it is removed by identifier or the
// application exits; closing a resource id only drops that web view's hold on it
// (get_by_id hands out a new one). Main thread only: the tray commands run there.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "windowshell/resource_table.h"
#include "windowshell/tray.h"

namespace appshell::windowshell {

class Webview;

// A web view's hold on one tray icon. The registry alone owns the icon, so that it
// always goes on the main thread, whichever thread releases a resource.
struct TrayResource final : Resource {
  explicit TrayResource(std::weak_ptr<Tray> held) : tray(std::move(held)) {}
  std::weak_ptr<Tray> tray;
};

class TrayRegistry {
 public:
  // An identifier that no icon has: "tray-1", "tray-2", …
  std::string fresh_id();
  bool contains(std::string_view id) const { return trays_.find(id) != trays_.end(); }
  std::size_t size() const { return trays_.size(); }

  // Keeps `tray` under its identifier, which no icon may have yet, and answers the
  // resource id under which `webview` holds it.
  Result<ResourceId> add(std::unique_ptr<Tray> tray, Webview& webview);
  // The resource id under which `webview` holds icon `id` (the same one while it
  // still names the icon); none when no icon has that identifier.
  std::optional<ResourceId> hold(std::string_view id, Webview& webview);
  // Removes icon `id` and closes every resource id that holds it; false when none
  // has that identifier.
  bool remove(std::string_view id);
  // Removes every icon (the application exits).
  void clear();

 private:
  struct Hold {
    std::weak_ptr<Webview> webview;
    ResourceId rid = 0;
  };
  struct Entry {
    std::shared_ptr<Tray> tray;
    std::vector<Hold> holds;  // one per web view at most
  };

  std::map<std::string, Entry, std::less<>> trays_;
  unsigned next_ = 1;
};

// The tray icon that `rid` names in `resources`; the invalid-id text otherwise.
Result<std::shared_ptr<Tray>> resolve_tray(const ResourceTable& resources, ResourceId rid);

}  // namespace appshell::windowshell
