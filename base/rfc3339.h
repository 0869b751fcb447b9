#pragma once
// RFC 3339 date-times ("2024-05-01T12:30:00.25+02:00"): parsing into the local date
// and time with their offset, and writing them back with that same offset.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace appshell {

struct Rfc3339Time {
  std::int32_t year = 1970;  // 0 to 9999
  std::uint8_t month = 1;    // 1 to 12
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;       // a leap second 60 reads as 59 with the largest fraction
  std::uint32_t nanosecond = 0;  // fraction digits past the ninth are dropped
  std::int32_t offset_minutes = 0;  // east of UTC; "Z" is 0

  // Strict "YYYY-MM-DD" "T" "hh:mm:ss" ["." digits] ("Z" | "+hh:mm" | "-hh:mm"); "t" and
  // "z" are accepted in either case. The error names what is wrong.
  static Result<Rfc3339Time> parse(std::string_view text);

  // The same local time and offset; the fraction without trailing zeros, none when 0;
  // "Z" for offset 0. Fails for a value outside the ranges above.
  Result<std::string> format() const;

  // Seconds since 1970-01-01T00:00:00Z.
  std::int64_t unix_seconds() const;

  friend bool operator==(const Rfc3339Time&, const Rfc3339Time&) = default;
};

}  // namespace appshell
