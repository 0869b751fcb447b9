/*
 * Parses and writes RFC 3339 date-times and turns them into Unix seconds. parse walks the text
 * once with a Reader cursor, checks each field's range as soon as it is read, and checks a leap
 * second only at the end, once the offset is known. format checks every field again, because a
 * struct can be filled in directly, and then prints the fields. unix_seconds counts days with
 * days_from_civil and subtracts the offset.
 */
#include "base/rfc3339.h"

#include <cstdio>

namespace appshell {
namespace {

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool is_leap(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(std::int32_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12. For example, February 2024 gives 29.
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so the leap day ends the year and January and February belong to the
  // year before. For 1970-01-01: y is 1969, era 4, yoe 369, doy 306, doe 135080, and
  // 4*146097+135080-719468 = 0.
  y -= m <= 2;
  // Rounds the division down for negative years, so yoe stays in 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// A cursor over the text. pos_ moves only when a match succeeds, so a failed step leaves it where
// it was.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Exactly `count` digits.
  bool digits(std::size_t count, int& value) {
    if (pos_ + count > text_.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    pos_ += count;
    return true;
  }
  bool literal(char c) { return one_of(c, c); }
  bool one_of(char a, char b) {
    if (pos_ >= text_.size() || (text_[pos_] != a && text_[pos_] != b)) return false;
    ++pos_;
    return true;
  }
  // At the end it answers '\0', so the fraction loop stops there without a bounds check of its
  // own.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool at_end() const { return pos_ == text_.size(); }
  void skip() { ++pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

Error invalid(std::string_view what) { return Error{"invalid " + std::string(what)}; }

}  // namespace

Result<Rfc3339Time> Rfc3339Time::parse(std::string_view text) {
  Reader in(text);
  // Each field is set by digits before it is read, because || stops at the first failure.
  int year, month, day, hour, minute, second;
  if (!in.digits(4, year) || !in.literal('-') || !in.digits(2, month) || !in.literal('-') || !in.digits(2, day))
    return invalid("date: expected YYYY-MM-DD");
  if (month < 1 || month > 12) return invalid("month");
  // The day is checked against its own month and year, so 2023-02-29 fails and 2024-02-29 passes.
  if (day < 1 || day > days_in_month(year, month)) return invalid("day of the month");
  if (!in.one_of('T', 't')) return invalid("separator: expected T");
  if (!in.digits(2, hour) || !in.literal(':') || !in.digits(2, minute) || !in.literal(':') || !in.digits(2, second))
    return invalid("time: expected hh:mm:ss");
  if (hour > 23) return invalid("hour");
  if (minute > 59) return invalid("minute");
  // 60 is let through here and judged later, once the offset is known.
  if (second > 60) return invalid("second");
  std::uint32_t nanosecond = 0;
  if (in.literal('.')) {
    int digit_count = 0;
    while (in.peek() >= '0' && in.peek() <= '9') {
      // Digits past the ninth are still counted and consumed but dropped. For ".25", nanosecond
      // becomes 25 with 2 digits, then is scaled seven times to 250000000.
      if (digit_count < 9) nanosecond = nanosecond * 10 + static_cast<std::uint32_t>(in.peek() - '0');
      ++digit_count;
      in.skip();
    }
    if (digit_count == 0) return invalid("fraction: expected a digit after \".\"");
    for (int i = digit_count; i < 9; ++i) nanosecond *= 10;
  }
  int offset = 0;
  if (!in.one_of('Z', 'z')) {
    // The sign is read before one_of consumes it.
    const char sign = in.peek();
    int offset_hour, offset_minute;
    if (!in.one_of('+', '-') || !in.digits(2, offset_hour) || !in.literal(':') || !in.digits(2, offset_minute))
      return invalid("offset: expected Z or +hh:mm");
    if (offset_hour > 23 || offset_minute > 59) return invalid("offset");
    // For example, "-05:30" gives -330.
    offset = (offset_hour * 60 + offset_minute) * (sign == '-' ? -1 : 1);
  }
  if (!in.at_end()) return invalid("trailing characters");
  if (second == 60) {
    // A leap second only ends a UTC day; it is kept as the last instant before it.
    const int utc_minutes = ((hour * 60 + minute - offset) % 1440 + 1440) % 1440;
    if (utc_minutes != 23 * 60 + 59) return invalid("leap second");
    second = 59;
    nanosecond = 999'999'999;
  }
  Rfc3339Time time;
  time.year = year;
  time.month = static_cast<std::uint8_t>(month);
  time.day = static_cast<std::uint8_t>(day);
  time.hour = static_cast<std::uint8_t>(hour);
  time.minute = static_cast<std::uint8_t>(minute);
  time.second = static_cast<std::uint8_t>(second);
  time.nanosecond = nanosecond;
  time.offset_minutes = offset;
  return time;
}

Result<std::string> Rfc3339Time::format() const {
  const int offset_abs = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  // Fields can be set directly, so every range is checked again. This also keeps each snprintf
  // result within the buffer.
  if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) ||
      hour > 23 || minute > 59 || second > 59 || nanosecond > 999'999'999 || offset_abs >= 24 * 60)
    return Error{"the date-time is out of range"};
  char buffer[48];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
  std::string out(buffer, static_cast<std::size_t>(n));
  if (nanosecond != 0) {
    n = std::snprintf(buffer, sizeof buffer, ".%09u", nanosecond);
    std::string fraction(buffer, static_cast<std::size_t>(n));
    while (fraction.back() == '0') fraction.pop_back();
    out += fraction;
  }
  // An offset of zero always prints as "Z", even when the text read had "+00:00".
  if (offset_minutes == 0) {
    out += 'Z';
  } else {
    n = std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", offset_minutes < 0 ? '-' : '+', offset_abs / 60,
                      offset_abs % 60);
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// Does no range check and ignores the fraction. For example, 1970-01-01T01:00:00+01:00 gives 3600
// - 3600 = 0.
std::int64_t Rfc3339Time::unix_seconds() const {
  return days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
         static_cast<std::int64_t>(offset_minutes) * 60;
}

}  // namespace appshell
