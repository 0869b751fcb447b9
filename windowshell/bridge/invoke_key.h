#pragma once
// The per-run key that every page call must carry: the Z85 text of the 16 random
// bytes drawn at start-up. A call without it, or with another, is dropped unanswered.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace appshell::windowshell {

using InvokeKeyBytes = std::array<std::uint8_t, 16>;

// 20 characters.
std::string invoke_key_text(const InvokeKeyBytes& key);

// Compares in constant time for keys of the expected length; a length that differs
// (the length is public) answers false at once.
bool invoke_key_matches(std::string_view given, std::string_view expected);

// The one line written to the error stream for a dropped call. It names neither key.
inline constexpr std::string_view kKeyMismatchLine =
    "ipc: dropped a call because its invoke key did not match";

}  // namespace appshell::windowshell
