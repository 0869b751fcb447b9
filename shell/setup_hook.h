#pragma once
// The start-up hook: opens the main window from the first window entry once the
// event loop is ready.
#include "base/result.h"
#include "windowshell/app.h"

namespace appshell::shell {

// No window entry, or an entry the builder rejects, ends the process with the failed
// expectation on the error stream. A failed build_window is ignored.
Result<void> setup_hook(windowshell::App& app);

}  // namespace appshell::shell
