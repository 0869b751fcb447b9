#pragma once
// Shell side of a page's callbackChannel: the per-channel message counter, the forms
// of its items in the page, and the store that holds large messages until the page
// fetches them with a request of its own.
//
// Items reach the page through runCallback(channel id, item):
//   {message, index}         a JSON message, or raw bytes as an ArrayBuffer
//   {end: true, index: n}    the channel closed after n messages
// A message larger than kInlineLimit is not put into script text: the page is told
// to fetch it (kChannelFetchCommand with {channel, index}) and then hands the fetched
// body to runCallback itself.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include <nlohmann/json.hpp>

#include "windowshell/bridge/ipc_call.h"

namespace appshell::windowshell {

inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
inline constexpr std::size_t kInlineLimit = 8 * 1024;
// The bridge's own fetch of a large message. Not subject to the grants; it only ever
// hands out messages stored for the web view that asks.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__channel__|fetch";

// The channel id named by an argument value "__CHANNEL__:<id>"; none otherwise.
std::optional<std::uint32_t> parse_channel_ref(const nlohmann::json& value);

// A JSON message, raw bytes, or a JSON message whose keys keep the order they were set in.
using ChannelMessage = std::variant<nlohmann::json, Bytes, nlohmann::ordered_json>;

// Hands out message indices. The index is taken when a send begins, so indices follow
// the order in which sends begin, from any number of threads.
class ChannelCounter {
 public:
  std::uint32_t begin_send() { return next_.fetch_add(1, std::memory_order_relaxed); }
  // The number of messages whose send has begun.
  std::uint32_t sent() const { return next_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::uint32_t> next_{0};
};

// Size that decides between inline delivery and the page's fetch: the JSON text's
// length, or the byte count.
std::size_t message_size(const ChannelMessage& message);
bool is_inline(const ChannelMessage& message);

// Script forms of the items.
std::string channel_message_script(std::uint32_t channel, std::uint32_t index,
                                   const ChannelMessage& message);
// The message's script form when it goes inline (is_inline); none when the page must
// fetch it. The JSON text is written once, both to measure and to send.
std::optional<std::string> inline_message_script(std::uint32_t channel, std::uint32_t index,
                                                 const ChannelMessage& message);
std::string channel_fetch_script(std::uint32_t channel, std::uint32_t index);
std::string channel_end_script(std::uint32_t channel, std::uint32_t count);

// Large messages waiting for the page's fetch, by (web view, channel, index). A message
// is handed out once, and only to the web view it was stored for.
class LargeMessageStore {
 public:
  void put(std::string_view webview, std::uint32_t channel, std::uint32_t index,
           ChannelMessage message);
  std::optional<ChannelMessage> take(std::string_view webview, std::uint32_t channel,
                                     std::uint32_t index);
  // Drops everything stored for a web view (its document went away, or it closed).
  void drop_webview(std::string_view webview);
  std::size_t size() const;

 private:
  using Key = std::tuple<std::string, std::uint32_t, std::uint32_t>;
  mutable std::mutex mutex_;
  std::map<Key, ChannelMessage, std::less<>> items_;
};

// The {channel, index} arguments of the fetch command; none when malformed.
struct ChannelFetch {
  std::uint32_t channel = 0;
  std::uint32_t index = 0;
};
std::optional<ChannelFetch> parse_channel_fetch(const nlohmann::json& args);

inline constexpr std::string_view kChannelMessageMissingText = "the channel message is not available";

}  // namespace appshell::windowshell
