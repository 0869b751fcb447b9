#pragma once
// The shell's record of the page listeners: per web view, which listener ids exist for
// which event and target, so that an event runs the page's dispatch function with the
// ids that match. The page keeps the ids' handlers in a listener registry of its own,
// which the shell creates with listen_registry_script.
//
// Matching: a listener with the target Any hears every event; one with AnyLabel(L)
// hears events emitted to every target and events emitted to AnyLabel(L). An event
// emitted to AnyLabel(L) reaches only listeners of those two kinds.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "windowshell/event_target.h"

namespace appshell::windowshell {


// Thread-safe.
class EventListeners {
 public:
  ListenerId add(std::string_view webview, std::string_view event, EventTarget target);
  void remove(std::string_view webview, std::string_view event, ListenerId id);
  // Ids of the web view's listeners for `event` that hear an event emitted to `emitted`,
  // in increasing order.
  std::vector<ListenerId> matching(std::string_view webview, std::string_view event,
                                   const EventTarget& emitted) const;
  // Web views that have at least one listener.
  std::vector<std::string> webviews() const;
  // Forgets a web view's listeners (its document went away, or it closed).
  void drop_webview(std::string_view webview);

 private:
  mutable std::mutex mutex_;
  ListenerId next_ = 1;
  // web view -> event -> listener id -> target
  std::map<std::string, std::map<std::string, std::map<ListenerId, EventTarget>, std::less<>>,
           std::less<>>
      listeners_;
};

// Script that creates the page's listener registry and the event's map where missing
// and adds {target, handlerId} under the listener id.
std::string listen_registry_script(std::string_view event, ListenerId id, const EventTarget& target,
                                   std::uint32_t handler);

// The {event, payload} item of an emitted event as script text, written once and
// shared by the dispatch scripts of every web view that hears it.
struct EventItemText {
  std::string text;
};
EventItemText event_item_text(std::string_view event, const nlohmann::json& payload);

// Script that calls the page's dispatch function, if it exists, with {event, payload}
// and the listener ids.
std::string dispatch_script(const EventItemText& item, const std::vector<ListenerId>& ids);
std::string dispatch_script(std::string_view event, const nlohmann::json& payload,
                            const std::vector<ListenerId>& ids);

}  // namespace appshell::windowshell
