#pragma once
// The page bridge's per-run key: 16 bytes drawn once per run from the system's
// entropy source, shared by every page and window of the run. Every page call must
// carry its Z85 text; a call without it, or with another, is dropped unanswered.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace appshell::windowshell {

using RunKey = std::array<std::uint8_t, 16>;

// getrandom(2); the error names the system error as "<description> (os error N)".
Result<RunKey> draw_run_key();

// 20 characters.
std::string run_key_text(const RunKey& key);

// Compares in constant time for keys of the expected length; a length that differs
// (the length is public) answers false at once.
bool run_key_matches(std::string_view given, std::string_view expected);

// The one line written to the error stream for a dropped call. It names neither key.
inline constexpr std::string_view kKeyMismatchLine =
    "ipc: dropped a call because its invoke key did not match";

}  // namespace appshell::windowshell
