#pragma once
// The built-in event module ("plugin:event|…"): listen, unlisten, emit, emit_to, and
// its page script (__APPSHELL_EVENT_INTERNALS__ with unregisterListener).
#include "windowshell/module.h"

namespace appshell::windowshell {

Module builtin_event_module();

}  // namespace appshell::windowshell
