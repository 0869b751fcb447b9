/*
 * Checks json_integer's range rule across several integer widths. It then checks two bridge script
 * builders: the inline script equals the channel message script exactly when a message is inline,
 * and a precomputed event item yields the same dispatch script as the name and payload it came
 * from.
 */
#include "context/json_integer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "context/bridge/channel_state.h"
#include "context/bridge/event_listeners.h"

namespace appshell::context {
namespace {

using nlohmann::json;

TEST(JsonInteger, TakesIntegersWithinTheTypesRange) {
  EXPECT_EQ(json_integer<std::uint32_t>(json(0)), 0u);
  EXPECT_EQ(json_integer<std::uint32_t>(json(4294967295ull)), 4294967295u);
  EXPECT_EQ(json_integer<std::uint32_t>(json::parse("7")), 7u);
  EXPECT_EQ(json_integer<std::int32_t>(json(-5)), -5);
  // INT64_MIN is written as -9223372036854775807 - 1 because 9223372036854775808 does not fit a
  // signed literal.
  EXPECT_EQ(json_integer<std::int64_t>(json(std::int64_t{-9223372036854775807LL - 1})),
            std::int64_t{-9223372036854775807LL - 1});
  EXPECT_EQ(json_integer<std::uint64_t>(json(18446744073709551615ull)), 18446744073709551615ull);
}

TEST(JsonInteger, RefusesOutOfRangeValuesAndOtherKinds) {
  EXPECT_FALSE(json_integer<std::uint32_t>(json(-1)));
  EXPECT_FALSE(json_integer<std::uint32_t>(json(4294967296ull)));
  EXPECT_FALSE(json_integer<std::int8_t>(json(128)));
  EXPECT_FALSE(json_integer<std::int8_t>(json(-129)));
  // 2^63 arrives as an unsigned JSON number, one above the int64_t maximum.
  EXPECT_FALSE(json_integer<std::int64_t>(json(9223372036854775808ull)));
  // A floating-point JSON number is refused even when its value is whole.
  EXPECT_FALSE(json_integer<std::uint32_t>(json(1.0)));
  EXPECT_FALSE(json_integer<std::uint32_t>(json(true)));
  EXPECT_FALSE(json_integer<std::uint32_t>(json("1")));
  EXPECT_FALSE(json_integer<std::uint32_t>(json(nullptr)));
}

TEST(InlineMessageScript, IsTheMessageScriptWhenInlineAndNoneOtherwise) {
  using bridge::ChannelMessage;
  // The boundaries sit one apart on each side. A JSON string of kInlineLimit - 2 characters is
  // inline and one of kInlineLimit - 1 is not. Raw bytes are inline up to kInlineLimit itself.
  for (const ChannelMessage& m :
       {ChannelMessage(json({{"n", 1}})), ChannelMessage(json(std::string(bridge::kInlineLimit - 2, 'a'))),
        ChannelMessage(bridge::Bytes(bridge::kInlineLimit)), ChannelMessage(bridge::Bytes{1, 2})}) {
    ASSERT_TRUE(bridge::is_inline(m));
    EXPECT_EQ(bridge::inline_message_script(5, 3, m), bridge::channel_message_script(5, 3, m));
  }
  for (const ChannelMessage& m : {ChannelMessage(json(std::string(bridge::kInlineLimit - 1, 'a'))),
                                  ChannelMessage(bridge::Bytes(bridge::kInlineLimit + 1))}) {
    ASSERT_FALSE(bridge::is_inline(m));
    EXPECT_FALSE(bridge::inline_message_script(5, 3, m));
  }
}

TEST(DispatchScript, TheSharedItemGivesTheSameScript) {
  json payload = {{"a", "b\u2028"}};
  auto item = bridge::event_item_text("e", payload);
  EXPECT_EQ(bridge::dispatch_script(item, {1, 2}), bridge::dispatch_script("e", payload, {1, 2}));
}

}  // namespace
}  // namespace appshell::context
