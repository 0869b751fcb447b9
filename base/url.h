#pragma once
// A small URL parser for the absolute URLs of the configuration (such as the
// development server's address). It follows the WHATWG URL rules in the parts
// that such addresses use: the scheme and a host are lower-cased, a default
// port of a special scheme is dropped, a special scheme's empty path becomes
// "/", and "." and ".." path segments are resolved. It does no IDNA mapping
// and no percent-encoding of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace appshell {

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<std::string> host;   // absent for URLs without an authority ("data:…")
  std::optional<std::uint16_t> port;  // absent when not given or the scheme's default
  std::string path;                   // "/" for a special scheme without one
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"

  static Result<Url> parse(std::string_view text);

  // The serialised URL, such as "http://localhost:8080/".
  std::string to_string() const;
  // Scheme, "://", host and ":" + port when there is one; "null" without a host.
  std::string origin() const;
  // The port, or the scheme's default port when none is given (none for an unknown scheme).
  std::optional<std::uint16_t> port_or_default() const;

  friend bool operator==(const Url&, const Url&) = default;
};

// The default port of a special scheme ("http" 80, "https" 443, "ws" 80, "wss" 443, "ftp" 21).
std::optional<std::uint16_t> default_port_for_scheme(std::string_view scheme);

}  // namespace appshell
