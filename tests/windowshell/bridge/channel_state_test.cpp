/*
 * Exercises the channel helpers: parsing of "__CHANNEL__:<n>" references, the send counter shared
 * across threads, the inline size limit, and the scripts that deliver a message or the end marker
 * to the page. It also covers the store of messages keyed by webview, channel and index, and the
 * argument check for the fetch command. The fetch script asks for such a message by channel and
 * index through that command. An inline message is instead written straight into a runCallback
 * script.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "windowshell/bridge/channel_state.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;

// The id must be decimal digits only, after the exact, case-sensitive prefix, and must fit in 32
// bits. For example, 4294967295 (UINT32_MAX) parses, but 4294967296 is one past it and gives
// nullopt. An empty tail, a trailing "x", a sign, a lower-case prefix and any non-string JSON also
// give nullopt.
TEST(ChannelRef, ParsesOnlyTheChannelForm) {
  struct Case {
    json value;
    std::optional<std::uint32_t> id;
  };
  const std::vector<Case> cases = {
      {"__CHANNEL__:0", 0u},
      {"__CHANNEL__:4294967295", 4294967295u},
      {"__CHANNEL__:4294967296", std::nullopt},
      {"__CHANNEL__:", std::nullopt},
      {"__CHANNEL__:12x", std::nullopt},
      {"__CHANNEL__:-1", std::nullopt},
      {"__channel__:1", std::nullopt},
      {12, std::nullopt},
      {json::object(), std::nullopt},
  };
  // Each failure message carries the dumped input, so it names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(parse_channel_ref(c.value), c.id) << c.value.dump();
}

// Eight threads take 1000 indices each. The checks below require that every index from 0 to 7999
// is handed out exactly once, that each thread's own indices rise, and that sent() counts all
// 8000.
TEST(ChannelCounter, IndicesAreUniqueAndDenseAcrossThreads) {
  ChannelCounter counter;
  constexpr int kThreads = 8, kEach = 1000;
  std::vector<std::vector<std::uint32_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) taken[t].push_back(counter.begin_send());
    });
  for (auto& t : threads) t.join();
  std::set<std::uint32_t> all;
  for (const auto& list : taken) {
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));  // each sender's order is kept
    all.insert(list.begin(), list.end());
  }
  // 8000 distinct values whose largest is 7999 can only be exactly 0 to 7999, with no gap and no
  // repeat.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(*all.rbegin(), static_cast<std::uint32_t>(kThreads * kEach - 1));
  EXPECT_EQ(counter.sent(), static_cast<std::uint32_t>(kThreads * kEach));
}

// The limit is inclusive: kInlineLimit bytes count as inline, and one byte more does not.
TEST(ChannelItems, InlineUpToTheLimit) {
  EXPECT_TRUE(is_inline(Bytes(kInlineLimit)));
  EXPECT_FALSE(is_inline(Bytes(kInlineLimit + 1)));
  // JSON is measured as its text: a string of n characters is n + 2 long.
  EXPECT_TRUE(is_inline(json(std::string(kInlineLimit - 2, 'a'))));
  // With kInlineLimit - 1 characters, the quoted text is kInlineLimit + 1 long, one past the
  // limit.
  EXPECT_FALSE(is_inline(json(std::string(kInlineLimit - 1, 'a'))));
}

// Each script calls runCallback only if the internals object exists. JSON is embedded as its text
// and bytes as a Uint8Array's buffer. The end marker carries only end:true and the index.
TEST(ChannelItems, ScriptForms) {
  EXPECT_EQ(channel_message_script(5, 0, json({{"n", 1}})),
            "window.__APPSHELL_INTERNALS__&&window.__APPSHELL_INTERNALS__.runCallback(5,"
            "{message:{\"n\":1},index:0})");
  EXPECT_EQ(channel_message_script(5, 3, Bytes{1, 2}),
            "window.__APPSHELL_INTERNALS__&&window.__APPSHELL_INTERNALS__.runCallback(5,"
            "{message:new Uint8Array([1,2]).buffer,index:3})");
  EXPECT_EQ(channel_end_script(5, 3),
            "window.__APPSHELL_INTERNALS__&&window.__APPSHELL_INTERNALS__.runCallback(5,"
            "{end:true,index:3})");
  // The fetch script is checked only for three parts: the invoke of the fetch command with channel
  // 5 and index 9, a runCallback that hands the fetched m to index 9, and an error path through
  // console.error.
  std::string fetch = channel_fetch_script(5, 9);
  EXPECT_NE(fetch.find(R"(invoke("plugin:__channel__|fetch",{channel:5,index:9}))"), std::string::npos);
  EXPECT_NE(fetch.find("runCallback(5,{message:m,index:9})"), std::string::npos);
  EXPECT_NE(fetch.find("console.error"), std::string::npos);
}

// Entries are keyed by webview, channel and index, so channel 5, index 0 under "main" and under
// "other" are separate entries. take removes whatever it returns.
TEST(LargeMessageStore, HandsAMessageOutOnceAndOnlyToItsWebview) {
  LargeMessageStore store;
  store.put("main", 5, 0, Bytes{1, 2, 3});
  store.put("main", 5, 1, json("x"));
  store.put("other", 5, 0, Bytes{9});

  // A wrong channel or an unknown webview finds nothing, even when the other parts of the key
  // match.
  EXPECT_FALSE(store.take("main", 6, 0).has_value());
  EXPECT_FALSE(store.take("third", 5, 0).has_value());
  auto first = store.take("main", 5, 0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(std::get<Bytes>(*first), (Bytes{1, 2, 3}));
  // A second take of the same key is empty, so each message is handed out once.
  EXPECT_FALSE(store.take("main", 5, 0).has_value());

  // Dropping "main" discards its unfetched index 1 and leaves the entry for "other" alone. After
  // that last take the store is empty.
  store.drop_webview("main");
  EXPECT_FALSE(store.take("main", 5, 1).has_value());
  auto others = store.take("other", 5, 0);
  ASSERT_TRUE(others.has_value());
  EXPECT_EQ(std::get<Bytes>(*others), (Bytes{9}));
  EXPECT_EQ(store.size(), 0u);
}

// The channel must be an unsigned 32-bit number; 4000000000 is above INT32_MAX and still parses. A
// missing index, a string channel, a negative index and a non-object are all refused.
TEST(ChannelFetchArgs, NeedBothNumbers) {
  auto ok = parse_channel_fetch(json{{"channel", 4000000000u}, {"index", 2}});
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->channel, 4000000000u);
  EXPECT_EQ(ok->index, 2u);
  for (const json& bad : {json::object(), json{{"channel", 1}}, json{{"channel", "1"}, {"index", 0}},
                          json{{"channel", 1}, {"index", -1}}, json::array()})
    EXPECT_FALSE(parse_channel_fetch(bad).has_value()) << bad.dump();
}

// For an inline message, inline_message_script returns exactly the channel_message_script text;
// for a message over the limit it returns nullopt.
TEST(InlineMessageScript, IsTheMessageScriptWhenInlineAndNoneOtherwise) {
  for (const ChannelMessage& m :
       {ChannelMessage(json({{"n", 1}})), ChannelMessage(json(std::string(kInlineLimit - 2, 'a'))),
        ChannelMessage(Bytes(kInlineLimit)), ChannelMessage(Bytes{1, 2})}) {
    ASSERT_TRUE(is_inline(m));
    EXPECT_EQ(inline_message_script(5, 3, m), channel_message_script(5, 3, m));
  }
  for (const ChannelMessage& m : {ChannelMessage(json(std::string(kInlineLimit - 1, 'a'))),
                                  ChannelMessage(Bytes(kInlineLimit + 1))}) {
    ASSERT_FALSE(is_inline(m));
    EXPECT_FALSE(inline_message_script(5, 3, m));
  }
}

// An ordered_json message must be written out in insertion order, with "event" before "data".
// message_size counts that same text, so the size check and the script rest on one serialization.
TEST(InlineMessageScript, AnOrderedMessageKeepsItsKeyOrder) {
  nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
  ordered["event"] = "Progress";
  ordered["data"] = {{"chunkLength", 16384}};
  const ChannelMessage m(ordered);
  const std::optional<std::string> script = inline_message_script(5, 3, m);
  ASSERT_TRUE(script);
  EXPECT_NE(script->find(R"({message:{"event":"Progress","data":{"chunkLength":16384}},index:3})"), std::string::npos)
      << *script;
  EXPECT_EQ(*script, channel_message_script(5, 3, m));
  EXPECT_EQ(message_size(m), std::string(R"({"event":"Progress","data":{"chunkLength":16384}})").size());
}

}  // namespace
}  // namespace appshell::windowshell
