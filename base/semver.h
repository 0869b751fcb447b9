#pragma once
// A semantic version (SemVer 2.0.0): parsing, text form and ordering.
//
// Ordering: first SemVer 2.0.0 precedence (major, minor, patch, then the
// pre-release part; a version without one ranks above any with one); two
// versions of equal precedence are then ordered by their build metadata, so
// that the order is total and agrees with ==. Build identifiers compare like
// pre-release identifiers (numeric ones by value and below alphanumeric ones,
// alphanumeric ones by ASCII bytes, a shorter list that is a prefix first;
// numeric ones of equal value by length, so "01" ranks above "1"), and no
// build metadata ranks below any. `compare_precedence` gives the SemVer
// precedence alone, ignoring build metadata.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace appshell {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> preRelease;     // dot-separated identifiers after "-"
  std::vector<std::string> buildMetadata;  // dot-separated identifiers after "+"

  // Strict SemVer 2.0.0 text: "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; no leading
  // "v", no leading zeros in numeric parts, no surrounding spaces.
  static Result<SemVer> parse(std::string_view text);

  std::string to_string() const;

  friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
  friend bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }
};

// SemVer 2.0.0 precedence only: build metadata is ignored.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

}  // namespace appshell
