/*
 * Checks and repairs UTF-8 through one decoder step, utf8_sequence, which sizes the sequence at
 * one index. is_valid_utf8 skips eight-byte ASCII runs before calling it and stops at its first
 * negative answer; utf8_lossy copies each valid sequence and puts one U+FFFD for each invalid
 * subpart, resuming just after it.
 */
#include "base/utf8.h"

namespace appshell {

namespace {

// The length of the well-formed UTF-8 sequence at bytes[i], or, when there is
// none, the negated length of its maximal invalid subpart (at least 1).
std::ptrdiff_t utf8_sequence(std::span<const std::uint8_t> b, std::size_t i) {
  const std::uint8_t c = b[i];
  if (c < 0x80) return 1;
  std::size_t need;
  // lo and hi narrow only the second byte: E0 needs A0..BF and F0 needs 90..BF (no overlong
  // forms), ED needs 80..9F (no surrogates), F4 needs 80..8F (nothing above U+10FFFF).
  std::uint8_t lo = 0x80;
  std::uint8_t hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    // C0, C1, F5..FF and a lone continuation byte are each one invalid byte.
    return -1;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // The bytes that fit so far form the subpart: for E2 82 41 the 41 fails at k = 2, so two bytes
    // become one U+FFFD and 41 is read next.
    if (i + k >= b.size()) return -static_cast<std::ptrdiff_t>(k);
    const std::uint8_t d = b[i + k];
    const std::uint8_t l = (k == 1) ? lo : 0x80;
    const std::uint8_t h = (k == 1) ? hi : 0xBF;
    if (d < l || d > h) return -static_cast<std::ptrdiff_t>(k);
  }
  return static_cast<std::ptrdiff_t>(need + 1);
}

}  // namespace

bool is_valid_utf8(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A run of ASCII, eight bytes at a time.
    while (i + 8 <= bytes.size()) {
      std::uint64_t word = 0;
      for (int k = 0; k < 8; ++k) word |= std::uint64_t{bytes[i + k]} << (8 * k);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= bytes.size()) break;
    const std::ptrdiff_t n = utf8_sequence(bytes, i);
    if (n < 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::ptrdiff_t n = utf8_sequence(bytes, i);
    if (n > 0) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), static_cast<std::size_t>(n));
      i += static_cast<std::size_t>(n);
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD
      i += static_cast<std::size_t>(-n);
    }
  }
  return out;
}

}  // namespace appshell
