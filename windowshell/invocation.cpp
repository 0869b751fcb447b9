#include "windowshell/invocation.h"

namespace appshell::windowshell {

CallHandle::CallHandle(CallSink sink) : sink_(std::move(sink)) {}

CallHandle::CallHandle(CallHandle&& other) noexcept : sink_(std::move(other.sink_)) { other.sink_ = nullptr; }

CallHandle& CallHandle::operator=(CallHandle&& other) noexcept {
  if (this != &other) {
    if (sink_) settle(CallOutcome::reject_text(kDroppedCallText));
    sink_ = std::move(other.sink_);
    other.sink_ = nullptr;
  }
  return *this;
}

CallHandle::~CallHandle() {
  if (sink_) settle(CallOutcome::reject_text(kDroppedCallText));
}

void CallHandle::settle(CallOutcome outcome) {
  if (!sink_) return;
  CallSink sink = std::move(sink_);
  sink_ = nullptr;
  sink(std::move(outcome));
}

const nlohmann::json& Invocation::json_args() const {
  static const nlohmann::json empty = nlohmann::json::object();
  if (const auto* json = std::get_if<nlohmann::json>(&args)) return *json;
  return empty;
}

void resolve_call(CallHandle& handle, CallOutcome outcome) { handle.settle(std::move(outcome)); }

}  // namespace appshell::windowshell
