/*
 * Checks json_integer<T> against the limits of T. Edge values such as 4294967295 for uint32_t and
 * the int64 minimum are accepted, one past any limit is refused, and floats, booleans, strings and
 * null are refused.
 */
#include "base/json_integer.h"

#include <gtest/gtest.h>

#include <cstdint>


namespace appshell {
namespace {

using nlohmann::json;

TEST(JsonInteger, TakesIntegersWithinTheTypesRange) {
  EXPECT_EQ(json_integer<std::uint32_t>(json(0)), 0u);
  EXPECT_EQ(json_integer<std::uint32_t>(json(4294967295ull)), 4294967295u);
  EXPECT_EQ(json_integer<std::uint32_t>(json::parse("7")), 7u);
  EXPECT_EQ(json_integer<std::int32_t>(json(-5)), -5);
  EXPECT_EQ(json_integer<std::int64_t>(json(std::int64_t{-9223372036854775807LL - 1})),
            std::int64_t{-9223372036854775807LL - 1});
  EXPECT_EQ(json_integer<std::uint64_t>(json(18446744073709551615ull)), 18446744073709551615ull);
}

TEST(JsonInteger, RefusesOutOfRangeValuesAndOtherKinds) {
  EXPECT_FALSE(json_integer<std::uint32_t>(json(-1)));
  EXPECT_FALSE(json_integer<std::uint32_t>(json(4294967296ull)));
  EXPECT_FALSE(json_integer<std::int8_t>(json(128)));
  EXPECT_FALSE(json_integer<std::int8_t>(json(-129)));
  EXPECT_FALSE(json_integer<std::int64_t>(json(9223372036854775808ull)));
  // 1.0 is refused even though it equals 1: only integer kinds are read.
  EXPECT_FALSE(json_integer<std::uint32_t>(json(1.0)));
  EXPECT_FALSE(json_integer<std::uint32_t>(json(true)));
  EXPECT_FALSE(json_integer<std::uint32_t>(json("1")));
  EXPECT_FALSE(json_integer<std::uint32_t>(json(nullptr)));
}

}  // namespace
}  // namespace appshell
