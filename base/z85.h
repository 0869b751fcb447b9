#pragma once
// Z85 text (ZeroMQ's Base-85 alphabet): 5 characters for every 4 bytes. The per-run
// key reaches the page in this form because every character of the alphabet is
// safe inside a script's string literal and an HTTP header.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace appshell {

// The Z85 text of `bytes`; none when the length is not a multiple of 4.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace appshell
