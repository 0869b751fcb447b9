/*
 * Parses, prints and orders semantic versions. parse cuts the build metadata at the first "+",
 * then the pre-release part at the first "-" of what is left. It splits the rest into exactly
 * three dot-separated numbers, then checks each identifier list. to_string joins the parts back
 * together. Comparison goes field by field, and identifier lists are compared by
 * compare_identifiers for pre-release and build alike.
 */
#include "base/semver.h"

#include <algorithm>
#include <charconv>

namespace appshell {
namespace {

// An empty string is not digits, so an empty identifier never counts as numeric.
bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// The order of the checks picks the message: "" is empty, "1a" has an invalid character, "01" has
// a leading zero. from_chars reports a value such as 18446744073709551616 as out of range.
Result<std::uint64_t> parse_number(std::string_view part, std::string_view what) {
  if (part.empty()) return Error{"empty " + std::string(what) + " version number"};
  if (!is_digits(part)) return Error{"invalid character in " + std::string(what) + " version number"};
  if (part.size() > 1 && part[0] == '0')
    return Error{"invalid leading zero in " + std::string(what) + " version number"};
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc{} || end != part.data() + part.size())
    return Error{"value of " + std::string(what) + " version number exceeds u64::MAX"};
  return value;
}

// Splits at every dot. An empty text, a leading or trailing dot, or ".." gives an empty segment
// error, so "1.0.0-" fails. Leading zeros in numeric identifiers are refused only for pre-release.
Result<std::vector<std::string>> parse_identifiers(std::string_view text, bool preRelease) {
  const std::string what = preRelease ? "pre-release" : "build metadata";
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    // For the last segment, npos takes the rest of the text.
    const std::string_view id = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty()) return Error{"empty identifier segment in " + what};
    if (!std::all_of(id.begin(), id.end(), is_identifier_char))
      return Error{"unexpected character in " + what};
    if (preRelease && id.size() > 1 && id[0] == '0' && is_digits(id))
      return Error{"invalid leading zero in pre-release identifier"};
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

// Numeric identifiers rank below alphanumeric ones and compare by value; equal
// values (possible only with leading zeros, in build metadata) by length.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool an = is_digits(a);
  const bool bn = is_digits(b);
  if (an && bn) {
    // min turns the npos of an all-zero identifier into its size, so "000" trims to empty. Trimmed
    // lengths, then digits, compare values of any length without overflow: "10" beats "9" by
    // length.
    const std::string_view at = a.substr(std::min(a.find_first_not_of('0'), a.size()));
    const std::string_view bt = b.substr(std::min(b.find_first_not_of('0'), b.size()));
    if (at.size() != bt.size()) return at.size() <=> bt.size();
    if (const int c = at.compare(bt); c != 0) return c <=> 0;
    // Equal values differ only in leading zeros. "01" against "1" is longer, so it ranks above.
    return a.size() <=> b.size();
  }
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  const int c = a.compare(b);  // byte order, as std::string_view compares unsigned chars
  return c <=> 0;
}

// If one list is a prefix of the other, the shorter ranks first: alpha < alpha.1. An empty list
// ranks below any other.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (const auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  return a.size() <=> b.size();
}

void append_joined(std::string& out, const std::vector<std::string>& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) out += '.';
    out += ids[i];
  }
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
  if (text.empty()) return Error{"empty string, expected a semver version"};
  std::string_view core = text;
  std::string_view pre;
  std::string_view build;
  bool hasPre = false;
  bool hasBuild = false;
  // Only the first "+" splits, so a later "+" stays in the build part and is refused there as an
  // unexpected character.
  if (const std::size_t plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    hasBuild = true;
  }
  // Searches only the text before "+", so "1.0.0+a-b" keeps its dash in the build metadata, while
  // "1.0.0-a-b" keeps "a-b" as the pre-release.
  if (const std::size_t dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    hasPre = true;
  }
  SemVer v;
  std::string_view parts[3];
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = core.find('.', start);
    if (i < 2) {
      if (dot == std::string_view::npos)
        return Error{i == 0 ? "unexpected end of input while parsing minor version number"
                            : "unexpected end of input while parsing patch version number"};
      parts[i] = core.substr(start, dot - start);
      start = dot + 1;
    } else {
      if (dot != std::string_view::npos) return Error{"unexpected character '.' after patch version number"};
      parts[i] = core.substr(start);
    }
  }
  static constexpr std::string_view kNames[3] = {"major", "minor", "patch"};
  // Lets one loop fill major, minor and patch in the same order as kNames.
  std::uint64_t* fields[3] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto n = parse_number(parts[i], kNames[i]);
    if (!n) return Error{n.error()};
    *fields[i] = *n;
  }
  if (hasPre) {
    auto ids = parse_identifiers(pre, true);
    if (!ids) return Error{ids.error()};
    v.preRelease = std::move(ids.value());
  }
  if (hasBuild) {
    auto ids = parse_identifiers(build, false);
    if (!ids) return Error{ids.error()};
    v.buildMetadata = std::move(ids.value());
  }
  return v;
}

// A part that parse read is never empty, so text that parse accepted prints back the same.
std::string SemVer::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!preRelease.empty()) {
    out += '-';
    append_joined(out, preRelease);
  }
  if (!buildMetadata.empty()) {
    out += '+';
    append_joined(out, buildMetadata);
  }
  return out;
}

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major <=> b.major;
  if (a.minor != b.minor) return a.minor <=> b.minor;
  if (a.patch != b.patch) return a.patch <=> b.patch;
  // A version without a pre-release part ranks above one with it.
  if (a.preRelease.empty() != b.preRelease.empty())
    return a.preRelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  return compare_identifiers(a.preRelease, b.preRelease);
}

// Build metadata only breaks ties of equal precedence. With no metadata, the empty list ranks
// below any.
std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (const auto c = compare_precedence(a, b); c != 0) return c;
  return compare_identifiers(a.buildMetadata, b.buildMetadata);
}

}  // namespace appshell
