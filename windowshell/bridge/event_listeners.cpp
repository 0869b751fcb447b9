/*
 * Keeps a mutex-guarded nested map from web view label to event to listener id to target. Writes
 * the scripts that install a listener in the page's registry and that call the page's
 * dispatchEvent with the matching ids. Ids come from one counter shared by all web views and
 * events. matching filters one event's listeners with target_hears.
 */
#include "windowshell/bridge/event_listeners.h"

#include "windowshell/bridge/ipc_call.h"

namespace appshell::windowshell {

ListenerId EventListeners::add(std::string_view webview, std::string_view event, EventTarget target) {
  std::lock_guard lock(mutex_);
  ListenerId id = next_++;
  // When the counter wraps to 0 it restarts at 1, so 0 is never handed out.
  if (next_ == 0) next_ = 1;  // 0 is never an id
  auto& by_event = listeners_[std::string(webview)];
  by_event[std::string(event)].insert_or_assign(id, std::move(target));
  return id;
}

void EventListeners::remove(std::string_view webview, std::string_view event, ListenerId id) {
  std::lock_guard lock(mutex_);
  auto view = listeners_.find(webview);
  if (view == listeners_.end()) return;
  auto ids = view->second.find(event);
  if (ids == view->second.end()) return;
  ids->second.erase(id);
  // Emptied inner maps are erased on the way out, so webviews() lists only views that still have a
  // listener.
  if (ids->second.empty()) view->second.erase(ids);
  if (view->second.empty()) listeners_.erase(view);
}

std::vector<ListenerId> EventListeners::matching(std::string_view webview, std::string_view event,
                                                 const EventTarget& emitted) const {
  std::vector<ListenerId> out;
  std::lock_guard lock(mutex_);
  auto view = listeners_.find(webview);
  if (view == listeners_.end()) return out;
  auto ids = view->second.find(event);
  if (ids == view->second.end()) return out;
  // The ids come out in increasing order because the inner map is ordered by id.
  for (const auto& [id, target] : ids->second)
    if (target_hears(target, emitted)) out.push_back(id);
  return out;
}

std::vector<std::string> EventListeners::webviews() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [name, events] : listeners_) out.push_back(name);
  return out;
}

void EventListeners::drop_webview(std::string_view webview) {
  std::lock_guard lock(mutex_);
  if (auto it = listeners_.find(webview); it != listeners_.end()) listeners_.erase(it);
}

std::string listen_registry_script(std::string_view event, ListenerId id, const EventTarget& target,
                                   std::uint32_t handler) {
  nlohmann::json entry = {{"target", event_target_json(target)}, {"handlerId", handler}};
  // defineProperty with only a value makes the registry non-writable, non-enumerable and
  // non-configurable. Its maps have a null prototype, so event names and ids never collide with
  // inherited keys.
  std::string s =
      "(function(){var b=window.__APPSHELL_INTERNALS__;if(!b)return;"
      "if(!Object.prototype.hasOwnProperty.call(b,'listeners'))"
      "Object.defineProperty(b,'listeners',{value:Object.create(null)});"
      "var r=b.listeners,e=";
  s += json_text(std::string(event));
  s += ";if(!Object.prototype.hasOwnProperty.call(r,e))r[e]=Object.create(null);r[e][";
  s += std::to_string(id);
  s += "]=";
  s += json_text(entry);
  s += ";})()";
  return s;
}

EventItemText event_item_text(std::string_view event, const nlohmann::json& payload) {
  return {json_text(nlohmann::json{{"event", std::string(event)}, {"payload", payload}})};
}

std::string dispatch_script(std::string_view event, const nlohmann::json& payload,
                            const std::vector<ListenerId>& ids) {
  return dispatch_script(event_item_text(event, payload), ids);
}

// The item text is shared, and only the id list is written per web view: ids 3 and 7 give
// b.dispatchEvent({"event":...,"payload":...},[3,7]).
std::string dispatch_script(const EventItemText& item, const std::vector<ListenerId>& ids) {
  nlohmann::json list = nlohmann::json::array();
  for (ListenerId id : ids) list.push_back(id);
  std::string s =
      "(function(){var b=window.__APPSHELL_INTERNALS__;"
      "if(b&&typeof b.dispatchEvent==='function')b.dispatchEvent(";
  s += item.text;
  s += ',';
  s += json_text(list);
  s += ");})()";
  return s;
}

}  // namespace appshell::windowshell
