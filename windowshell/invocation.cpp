/*
 * Supplies CallHandle's fallback answer and the arguments accessor. A handle built with a sink
 * settles it at most once, and rejects with kDroppedCallText if destroyed unsettled.
 */
#include "windowshell/invocation.h"

namespace appshell::windowshell {

namespace {
CallOutcome dropped_call() { return CallOutcome::reject_text(kDroppedCallText); }
}  // namespace

CallHandle::CallHandle(CallSink sink) : once_(std::move(sink), &dropped_call) {}

const nlohmann::json& Invocation::json_args() const {
  static const nlohmann::json empty = nlohmann::json::object();
  if (const auto* json = std::get_if<nlohmann::json>(&args)) return *json;
  return empty;
}

void resolve_call(CallHandle& handle, CallOutcome outcome) { handle.settle(std::move(outcome)); }

}  // namespace appshell::windowshell
