// RFC 3339 date-times: what reads, what is refused, and the text written back.
#include "base/rfc3339.h"

#include <gtest/gtest.h>

namespace appshell {
namespace {

TEST(Rfc3339, WritesBackTheSameInstantWithItsOffset) {
  struct Case {
    const char* text;
    const char* written;
    std::int64_t unix_seconds;
  };
  // Each case is parsed, written back, compared with the expected text and Unix seconds, and
  // parsed again to check the round trip gives an equal value. Lowercase z and t are written back
  // in uppercase, +00:00 is written as Z, a zero fraction is dropped, and digits past the ninth
  // are cut off. 12:00+02:00 is 10:00 UTC: 1591005600, which is 7200 less than the Z case's
  // 1591012800. A :60 second is written as :59.999999999 with the seconds of :59.
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z", 0},
      {"2024-02-29T23:59:59z", "2024-02-29T23:59:59Z", 1709251199},
      {"2020-06-01t12:00:00+02:00", "2020-06-01T12:00:00+02:00", 1591005600},
      {"2020-06-01T12:00:00-05:30", "2020-06-01T12:00:00-05:30", 1591032600},
      {"2020-06-01T12:00:00+00:00", "2020-06-01T12:00:00Z", 1591012800},
      {"2020-06-01T12:00:00.5Z", "2020-06-01T12:00:00.5Z", 1591012800},
      {"2020-06-01T12:00:00.123456789Z", "2020-06-01T12:00:00.123456789Z", 1591012800},
      {"2020-06-01T12:00:00.1234567891Z", "2020-06-01T12:00:00.123456789Z", 1591012800},
      {"2020-06-01T12:00:00.000Z", "2020-06-01T12:00:00Z", 1591012800},
      {"1969-12-31T23:59:59Z", "1969-12-31T23:59:59Z", -1},
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:59.999999999Z", 1483228799},
      {"2017-01-01T00:59:60+01:00", "2017-01-01T00:59:59.999999999+01:00", 1483228799},
  };
  for (const Case& c : cases) {
    Result<Rfc3339Time> time = Rfc3339Time::parse(c.text);
    ASSERT_TRUE(time.ok()) << c.text << ": " << time.error();
    Result<std::string> written = time->format();
    ASSERT_TRUE(written.ok()) << c.text;
    EXPECT_EQ(*written, c.written);
    EXPECT_EQ(time->unix_seconds(), c.unix_seconds) << c.text;
    Result<Rfc3339Time> again = Rfc3339Time::parse(*written);
    ASSERT_TRUE(again.ok()) << *written;
    EXPECT_EQ(*again, *time) << *written;
  }
}

TEST(Rfc3339, RefusesWhatIsNotADateTime) {
  // A :60 second at 12:00 UTC is refused, while the ones at 23:59 UTC above are read. An offset
  // without its colon, a trailing space, missing seconds and a signed year are refused too.
  for (const char* text : {"", "2020-06-01", "2020-06-01T12:00:00", "2020-06-01 12:00:00Z", "2020-13-01T00:00:00Z",
                           "2020-00-10T00:00:00Z", "2021-02-29T00:00:00Z", "2020-04-31T00:00:00Z",
                           "2020-06-01T24:00:00Z", "2020-06-01T12:60:00Z", "2020-06-01T12:00:61Z",
                           "2020-06-01T12:00:60Z", "2020-06-01T12:00:00.Z", "2020-06-01T12:00:00+0200",
                           "2020-06-01T12:00:00+24:00", "2020-06-01T12:00:00+02:60", "2020-06-01T12:00:00Z ",
                           "20-06-01T12:00:00Z", "2020-6-01T12:00:00Z", "2020-06-01T12:00Z", "+2020-06-01T12:00:00Z"}) {
    EXPECT_FALSE(Rfc3339Time::parse(text).ok()) << '"' << text << '"';
  }
}

TEST(Rfc3339, DoesNotWriteValuesOutOfRange) {
  // Format checks its fields itself: a five-digit year and a 24-hour offset are refused.
  Rfc3339Time time;
  time.year = 10000;
  EXPECT_FALSE(time.format().ok());
  time.year = 2020;
  time.offset_minutes = 24 * 60;
  EXPECT_FALSE(time.format().ok());
}

}  // namespace
}  // namespace appshell
