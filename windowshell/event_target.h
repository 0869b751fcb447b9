#pragma once
// Who hears an event: every listener (Any) or those of one label (AnyLabel), for the
// page listeners of the bridge and the native listeners of the app alike; and the id a
// listener is known by.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace appshell::windowshell {

struct EventTarget {
  enum class Kind { Any, AnyLabel };
  Kind kind = Kind::Any;
  std::string label;  // AnyLabel only

  friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// {"kind": "Any"} or {"kind": "AnyLabel", "label": <text>}.
Result<EventTarget> parse_event_target(const nlohmann::json& value);
nlohmann::json event_target_json(const EventTarget& target);

bool target_hears(const EventTarget& listener, const EventTarget& emitted);

using ListenerId = std::uint32_t;

}  // namespace appshell::windowshell
