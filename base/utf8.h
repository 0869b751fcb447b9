#pragma once
// UTF-8 checks shared by the page serving and the loopback listener.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace appshell {

// Whether `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::span<const std::uint8_t> bytes);
inline bool is_valid_utf8(std::string_view bytes) {
  return is_valid_utf8(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// `bytes` read as UTF-8 with each invalid sequence (each maximal subpart of
// one, as the WHATWG decoder counts them) replaced by U+FFFD.
std::string utf8_lossy(std::span<const std::uint8_t> bytes);
inline std::string utf8_lossy(std::string_view bytes) {
  return utf8_lossy(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace appshell
