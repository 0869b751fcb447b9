#pragma once
// The built-in event module ("plugin:event|…"): listen, unlisten, emit, emit_to, and
// its page script (__APPSHELL_EVENT_INTERNALS__ with unregisterListener).
#include "context/bridge/event_listeners.h"
#include "windowshell/module.h"

namespace appshell::windowshell {

Module builtin_event_module();

// The target of the event being emitted on this thread: Any, except inside
// ScopedEmitTarget (emit_to), so that App::emit_event can carry a target to the pages.
const context::bridge::EventTarget& current_emit_target();

class ScopedEmitTarget {
 public:
  explicit ScopedEmitTarget(context::bridge::EventTarget target);
  ~ScopedEmitTarget();
  ScopedEmitTarget(const ScopedEmitTarget&) = delete;
  ScopedEmitTarget& operator=(const ScopedEmitTarget&) = delete;

 private:
  context::bridge::EventTarget previous_;
};

}  // namespace appshell::windowshell
