#pragma once
// The page bridge's per-run key: 16 bytes drawn once per run from the system's
// entropy source, shared by every page and window of the run.
#include <array>
#include <cstdint>

#include "base/result.h"

namespace appshell::windowshell {

using RunKey = std::array<std::uint8_t, 16>;

// getrandom(2); the error names the system error as "<description> (os error N)".
Result<RunKey> draw_run_key();

}  // namespace appshell::windowshell
