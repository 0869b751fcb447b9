#pragma once
// What the loopback listener makes of the bytes of one connection. Pure
// functions over bytes, so that they can be tested and fuzzed without sockets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace appshell::shell {

// Each connection is read once into a zero-filled buffer of this size.
inline constexpr std::size_t kLoopbackBufferSize = 4048;
// A request head with more fields than this is refused.
inline constexpr std::size_t kMaxHeaderFields = 32;
// Sent as the first bytes of a connection, these stop the listener.
inline constexpr std::array<unsigned char, 4> kStopSignal = {0x20, 0x40, 0x14, 0x43};

struct HeaderField {
  std::string_view name;
  std::string_view value;  // without the whitespace around it
};

enum class HeadStatus {
  kComplete,       // the empty line that ends the head was read
  kPartial,        // the bytes ended first; what was read so far is valid
  kMalformed,      // bad syntax, or a request target that is not UTF-8
  kTooManyFields,  // a field beyond kMaxHeaderFields
};

// An HTTP/1.0 or HTTP/1.1 request head. On kPartial, `target` is set only when
// it was read up to its closing space and `fields` holds the fields whose line
// end was read. On kMalformed and kTooManyFields the other members mean nothing.
struct RequestHead {
  HeadStatus status = HeadStatus::kMalformed;
  std::string_view method;
  std::optional<std::string_view> target;
  std::vector<HeaderField> fields;
};

// Parses the head at the start of `bytes`; views point into `bytes`.
RequestHead parse_request_head(std::string_view bytes);

// True when the head names the listener itself: every Host field (in any letter
// case, at least one) is exactly "localhost:<port>" or "127.0.0.1:<port>".
bool addressed_to_listener(const RequestHead& head, std::uint16_t port);

enum class LoopbackOutcome {
  kKeepListening,
  kStop,             // stop without an address
  kStopWithAddress,  // stop with `address`; an empty one sends no event
};

struct LoopbackDecision {
  LoopbackOutcome outcome = LoopbackOutcome::kKeepListening;
  std::optional<std::string> reply;  // written before the connection is closed
  std::string address;
};

// Decides what to do with the buffer of one connection (the bytes received
// followed by the zero fill): stop, capture the "Full-Url" address, or answer
// with `response` carrying the callback script for `port`. "/exit" and "Full-Url"
// count only on a request addressed_to_listener; others get the page.
LoopbackDecision decide_loopback_request(std::string_view buffer, std::string_view response,
                                         std::uint16_t port);

}  // namespace appshell::shell
