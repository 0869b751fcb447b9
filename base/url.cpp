/*
 * Parses an absolute URL into Url's fields and writes it back out. Url::parse strips the input,
 * takes the scheme, cuts off the fragment and then the query, and splits any authority into user
 * info, host (parse_host) and port. It then resolves the path with normalise_path or keeps it
 * opaque. A special scheme lets a backslash act as '/' and always gets a hierarchical path; all
 * special schemes but "file" also need a non-empty, lower-cased host. to_string and origin read
 * only the stored fields.
 */
#include "base/url.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/ascii.h"

namespace appshell {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
using ascii::to_lower;

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// Code points that a host may not contain (WHATWG "forbidden host code point").
bool is_forbidden_host_char(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
// Only sizes 4 and 6 can spell a percent-encoded "..", so only they pay for the lower-cased copy;
// "%2E%2e" then matches.
bool is_double_dot(std::string_view s) {
  if (s == "..") return true;
  if (s.size() == 4 || s.size() == 6) {
    std::string t(s);
    std::transform(t.begin(), t.end(), t.begin(), to_lower);
    return t == ".%2e" || t == "%2e." || t == "%2e%2e";
  }
  return false;
}

// Resolves "." and ".." segments of an absolute path.
std::string normalise_path(std::string_view path, bool special) {
  // Segments split at '/' (and at a backslash for a special scheme) and are rejoined with '/';
  // empty ones are kept, so "/a//b" stays as it is.
  std::vector<std::string_view> out;
  std::size_t start = 1;  // path begins with "/"
  while (true) {
    std::size_t end = start;
    while (end < path.size() && path[end] != '/' && !(special && path[end] == '\\')) ++end;
    const std::string_view seg = path.substr(start, end - start);
    const bool last = end >= path.size();
    // ".." drops the segment before it, if any; a last "." or ".." leaves an empty segment so the
    // result ends in '/': "/a/b/../c/." gives "/a/c/", and "/.." gives "/".
    if (is_double_dot(seg)) {
      if (!out.empty()) out.pop_back();
      if (last) out.emplace_back();
    } else if (is_single_dot(seg)) {
      if (last) out.emplace_back();
    } else {
      out.push_back(seg);
    }
    if (last) break;
    start = end + 1;
  }
  std::string result;
  for (const auto seg : out) {
    result += '/';
    result += seg;
  }
  if (result.empty()) result = "/";
  return result;
}

Result<std::string> parse_host(std::string_view text, bool special) {
  if (text.empty()) {
    if (special) return Error{"empty host"};
    return std::string();
  }
  // A bracketed host is checked only for hex digits, ':' and '.'; it keeps its brackets and is
  // lower-cased. "[" and "[]" fail the bracket or size test.
  if (text.front() == '[') {
    if (text.back() != ']' || text.size() < 3) return Error{"invalid IPv6 address"};
    const std::string_view inner = text.substr(1, text.size() - 2);
    for (const char c : inner) {
      if (!(is_digit(c) || (to_lower(c) >= 'a' && to_lower(c) <= 'f') || c == ':' || c == '.'))
        return Error{"invalid IPv6 address"};
    }
    std::string host(text);
    std::transform(host.begin(), host.end(), host.begin(), to_lower);
    return host;
  }
  std::string host;
  host.reserve(text.size());
  for (const char c : text) {
    if (is_forbidden_host_char(c) || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return Error{"invalid international domain name"};
    host += special ? to_lower(c) : c;
  }
  return host;
}

}  // namespace

std::optional<std::uint16_t> default_port_for_scheme(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// "localhost:8080" is no error: it parses with the scheme "localhost" and the opaque path "8080".
Result<Url> Url::parse(std::string_view input) {
  // Leading and trailing C0 controls and spaces are dropped, tabs and newlines removed.
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string text;
  text.reserve(input.size());
  for (const char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  }
  std::string_view rest = text;

  Url url;
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(rest[0]))
    return Error{"relative URL without a base"};
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = rest[i];
    if (!(is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) return Error{"relative URL without a base"};
    url.scheme += to_lower(c);
  }
  rest.remove_prefix(colon + 1);
  const bool special = is_special(url.scheme);

  // Fragment and query are cut off first; what is left is authority and path.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  // The '?' is searched for only before any '#', so "x:a#b?c" has the fragment "b?c" and no query.
  if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }

  auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };
  const bool hasAuthority = rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1]);
  // "file" may go without "//": "file:/etc/x" gets no host and the path "/etc/x".
  if (special && !hasAuthority && url.scheme != "file") return Error{"expected \"//\" after the scheme"};
  if (hasAuthority) {
    rest.remove_prefix(2);
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end])) ++end;
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);
    // User info ends at the last '@' of the authority and splits at its first ':', so a password
    // may contain both ':' and '@'.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      const std::string_view userinfo = authority.substr(0, at);
      authority.remove_prefix(at + 1);
      const std::size_t sep = userinfo.find(':');
      url.username = std::string(userinfo.substr(0, sep));
      if (sep != std::string_view::npos) url.password = std::string(userinfo.substr(sep + 1));
    }
    std::string_view hostText = authority;
    std::string_view portText;
    bool hasPort = false;
    // The port colon is the last ':' after any ']', so the colons of "[::1]" are never taken;
    // "host:" leaves portText empty and no port.
    const std::size_t close = authority.rfind(']');
    const std::size_t portColon = authority.rfind(':');
    if (portColon != std::string_view::npos && (close == std::string_view::npos || portColon > close)) {
      hostText = authority.substr(0, portColon);
      portText = authority.substr(portColon + 1);
      hasPort = true;
    }
    auto host = parse_host(hostText, special && url.scheme != "file");
    if (!host) return Error{host.error()};
    url.host = std::move(host.value());
    if (hasPort && !portText.empty()) {
      if (!std::all_of(portText.begin(), portText.end(), is_digit)) return Error{"invalid port number"};
      unsigned long value = 0;
      const auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
      if (ec != std::errc{} || p != portText.data() + portText.size() || value > 65535)
        return Error{"invalid port number"};
      if (default_port_for_scheme(url.scheme) != static_cast<std::uint16_t>(value))
        url.port = static_cast<std::uint16_t>(value);
    }
    // An empty host reaches this point only for "file" or a non-special scheme; credentials or a
    // port then need a host.
    if (url.host->empty() && (!url.username.empty() || !url.password.empty() || url.port))
      return Error{"empty host"};
  }

  if (special || (hasAuthority && !rest.empty()) || (!rest.empty() && rest.front() == '/')) {
    std::string path(rest);
    if (path.empty() || !is_slash(path.front())) path.insert(path.begin(), '/');
    url.path = normalise_path(path, special);
    if (special) std::replace(url.path.begin(), url.path.end(), '\\', '/');
  } else {
    url.path = std::string(rest);  // opaque path, such as "text/plain,hello" of a data URL
  }
  return url;
}

std::optional<std::uint16_t> Url::port_or_default() const {
  if (port) return port;
  return default_port_for_scheme(scheme);
}

std::string Url::to_string() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::string Url::origin() const {
  // A "file" URL, or one whose host is absent or empty, has the origin "null".
  if (!host || host->empty() || scheme == "file") return "null";
  std::string out = scheme + "://" + *host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

}  // namespace appshell
