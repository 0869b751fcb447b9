/*
 * Converts event targets to and from JSON and decides whether a listener hears an emitted event.
 */
#include "windowshell/event_target.h"

namespace appshell::windowshell {

Result<EventTarget> parse_event_target(const nlohmann::json& value) {
  if (!value.is_object()) return Error{"the event target is not an object"};
  auto kind = value.find("kind");
  if (kind == value.end() || !kind->is_string()) return Error{"the event target has no kind"};
  const auto& name = kind->get_ref<const std::string&>();
  // Any needs no other keys; extra ones, a label included, are ignored.
  if (name == "Any") return EventTarget{};
  if (name == "AnyLabel") {
    auto label = value.find("label");
    if (label == value.end() || !label->is_string())
      return Error{"the event target AnyLabel has no label"};
    return EventTarget{EventTarget::Kind::AnyLabel, label->get<std::string>()};
  }
  return Error{"unknown event target kind: " + name};
}

nlohmann::json event_target_json(const EventTarget& target) {
  if (target.kind == EventTarget::Kind::Any) return {{"kind", "Any"}};
  return {{"kind", "AnyLabel"}, {"label", target.label}};
}

bool target_hears(const EventTarget& listener, const EventTarget& emitted) {
  // Any on either side matches everything; otherwise labels must be exactly equal, so a listener
  // for "main" hears "main" but not "Main".
  if (listener.kind == EventTarget::Kind::Any || emitted.kind == EventTarget::Kind::Any) return true;
  return listener.label == emitted.label;
}

}  // namespace appshell::windowshell
