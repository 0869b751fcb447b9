/*
 * Keeps each tray icon in one entry, together with the per-web-view resource ids that hold it. A
 * web view gets a TrayResource carrying only a weak pointer, so closing an id never frees the
 * icon. remove drops the entry and closes each id that still names the icon. still_holds detects
 * an id that was closed or now names something else.
 */
#include "windowshell/tray_registry.h"

#include <algorithm>

#include "windowshell/window.h"

namespace appshell::windowshell {

namespace {

// True while `rid` of `webview` still names `tray`.
bool still_holds(Webview& webview, ResourceId rid, const std::shared_ptr<Tray>& tray) {
  auto held = webview.resources().get<TrayResource>(rid);
  return held && (*held)->tray.lock() == tray;
}

}  // namespace

std::string TrayRegistry::fresh_id() {
  for (;;) {
    // next_ keeps rising past taken names: if "tray-2" was added by hand after the first call
    // returned "tray-1", the second call returns "tray-3".
    std::string id = "tray-" + std::to_string(next_++);
    if (!contains(id)) return id;
  }
}

Result<ResourceId> TrayRegistry::add(std::unique_ptr<Tray> tray, Webview& webview) {
  if (contains(tray->id())) return Error{"a tray icon with the id \"" + tray->id() + "\" already exists"};
  std::string id = tray->id();
  Entry& entry = trays_[id];
  entry.tray = std::move(tray);
  ResourceId rid = webview.resources().insert(std::make_shared<TrayResource>(entry.tray));
  entry.holds.push_back({webview.weak_from_this(), rid});
  return rid;
}

std::optional<ResourceId> TrayRegistry::hold(std::string_view id, Webview& webview) {
  auto found = trays_.find(id);
  if (found == trays_.end()) return std::nullopt;
  Entry& entry = found->second;
  // Holds of web views that are gone go with this look-up.
  std::erase_if(entry.holds, [](const Hold& h) { return h.webview.expired(); });
  auto mine = std::find_if(entry.holds.begin(), entry.holds.end(),
                           [&](const Hold& h) { return h.webview.lock().get() == &webview; });
  // The existing id is reused only while it still names this icon; otherwise a new id replaces it
  // in the same Hold.
  if (mine != entry.holds.end() && still_holds(webview, mine->rid, entry.tray)) return mine->rid;
  ResourceId rid = webview.resources().insert(std::make_shared<TrayResource>(entry.tray));
  if (mine != entry.holds.end()) mine->rid = rid;
  else entry.holds.push_back({webview.weak_from_this(), rid});
  return rid;
}

bool TrayRegistry::remove(std::string_view id) {
  auto found = trays_.find(id);
  if (found == trays_.end()) return false;
  // The entry is moved out and erased first, so the map no longer lists the icon while its ids are
  // closed.
  Entry entry = std::move(found->second);
  trays_.erase(found);
  for (const Hold& h : entry.holds) {
    auto webview = h.webview.lock();
    if (webview && still_holds(*webview, h.rid, entry.tray)) (void)webview->resources().close(h.rid);
  }
  return true;  // the icon goes with `entry`, here on the main thread
}

void TrayRegistry::clear() {
  while (!trays_.empty()) remove(trays_.begin()->first);
}

Result<std::shared_ptr<Tray>> resolve_tray(const ResourceTable& resources, ResourceId rid) {
  auto held = resources.get<TrayResource>(rid);
  if (!held) return Error{held.error()};
  auto tray = (*held)->tray.lock();
  if (!tray) return Error{invalid_resource_text(rid)};
  return tray;
}

}  // namespace appshell::windowshell
