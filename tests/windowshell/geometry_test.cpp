// Logical to physical pixels: rounding and the range of the pixel types.
#include "windowshell/geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace appshell::windowshell {
namespace {

TEST(GeometryTest, SizeRoundsToTheNearestPixel) {
  auto size = to_physical(LogicalSize{100.4, 100.5}, 1.0);
  ASSERT_TRUE(size) << size.error();
  EXPECT_EQ(*size, (PhysicalSize{100, 101}));
  auto scaled = to_physical(LogicalSize{10.3, 7.25}, 2.0);
  ASSERT_TRUE(scaled) << scaled.error();
  EXPECT_EQ(*scaled, (PhysicalSize{21, 15}));
}

TEST(GeometryTest, PositionRoundsHalvesAwayFromZero) {
  auto position = to_physical(LogicalPosition{-10.5, 10.5}, 1.0);
  ASSERT_TRUE(position) << position.error();
  EXPECT_EQ(*position, (PhysicalPosition{-11, 11}));
  auto scaled = to_physical(LogicalPosition{-3.2, 4.7}, 1.5);
  ASSERT_TRUE(scaled) << scaled.error();
  EXPECT_EQ(*scaled, (PhysicalPosition{-5, 7}));
}

// Both ends of the uint32 range convert exactly. A width of -0.4 rounds to 0 and is kept, so the
// range is checked on the rounded value, not on the logical one.
TEST(GeometryTest, SizeAtTheEdgesOfItsRangeIsKept) {
  auto size = to_physical(LogicalSize{0, 4294967295.0}, 1.0);
  ASSERT_TRUE(size) << size.error();
  EXPECT_EQ(*size, (PhysicalSize{0, std::numeric_limits<std::uint32_t>::max()}));
  auto tiny = to_physical(LogicalSize{-0.4, 0}, 1.0);
  ASSERT_TRUE(tiny) << tiny.error();
  EXPECT_EQ(*tiny, (PhysicalSize{0, 0}));
}

// Every case is refused with the same message: one past the uint32 maximum, a negative height, a
// huge finite value, infinity and NaN.
TEST(GeometryTest, SizeOutsideItsRangeIsAnError) {
  for (LogicalSize size : {LogicalSize{4294967296.0, 1}, LogicalSize{1, -1}, LogicalSize{1e300, 1},
                           LogicalSize{std::numeric_limits<double>::infinity(), 1},
                           LogicalSize{std::numeric_limits<double>::quiet_NaN(), 1}}) {
    auto out = to_physical(size, 1.0);
    ASSERT_FALSE(out) << size.width << "x" << size.height;
    EXPECT_EQ(out.error(), "a size must be between 0 and 4294967295 physical pixels");
  }
  // In range before the scale, out of it after.
  EXPECT_FALSE(to_physical(LogicalSize{3e9, 1}, 2.0));
}

// The int32 minimum and maximum pass through unchanged at scale 1.
TEST(GeometryTest, PositionAtTheEdgesOfItsRangeIsKept) {
  auto position = to_physical(LogicalPosition{-2147483648.0, 2147483647.0}, 1.0);
  ASSERT_TRUE(position) << position.error();
  EXPECT_EQ(*position, (PhysicalPosition{std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()}));
}

// The bounds are exact here too: 2147483648 is one above the int32 maximum and -2147483649 one
// below the minimum. Infinity and NaN are refused as well.
TEST(GeometryTest, PositionOutsideItsRangeIsAnError) {
  for (LogicalPosition position : {LogicalPosition{2147483648.0, 0}, LogicalPosition{0, -2147483649.0},
                                   LogicalPosition{-1e300, 0},
                                   LogicalPosition{0, std::numeric_limits<double>::infinity()},
                                   LogicalPosition{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    auto out = to_physical(position, 1.0);
    ASSERT_FALSE(out) << position.x << "," << position.y;
    EXPECT_EQ(out.error(), "a position must be between -2147483648 and 2147483647 physical pixels");
  }
  // 2e9 fits in int32 on its own, but 2e9 × 1.5 = 3e9 does not, so the check applies after
  // scaling.
  EXPECT_FALSE(to_physical(LogicalPosition{2e9, 0}, 1.5));
}

}  // namespace
}  // namespace appshell::windowshell
