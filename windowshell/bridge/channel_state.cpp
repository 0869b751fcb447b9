/*
 * Builds the script text that delivers channel items through window.__APPSHELL_INTERNALS__. Large
 * messages wait in a mutex-guarded map until the page's fetch takes them. inline_message_script
 * decides between inline delivery and fetch. The fetch command's arguments are read by
 * parse_channel_fetch, and LargeMessageStore::take hands each stored message out once.
 */
#include "windowshell/bridge/channel_state.h"

#include <charconv>

#include "base/json_integer.h"

namespace appshell::windowshell {
namespace {

std::string_view bridge() { return "window.__APPSHELL_INTERNALS__"; }

// For channel 3, index 0 and value {"a":1}, the item is {message:{"a":1},index:0}, passed to
// callback_script together with the channel id.
std::string message_item_script(std::uint32_t channel, std::uint32_t index, std::string_view value) {
  std::string item = "{message:";
  item += value;
  item += ",index:" + std::to_string(index) + "}";
  return callback_script(channel, item);
}

}  // namespace

// For "__CHANNEL__:42" the id is 42. An empty id, a sign, trailing text or a number too large for
// 32 bits gives none, because from_chars must consume every digit without error.
std::optional<std::uint32_t> parse_channel_ref(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (!text.starts_with(kChannelPrefix)) return std::nullopt;
  std::string_view digits = std::string_view(text).substr(kChannelPrefix.size());
  if (digits.empty()) return std::nullopt;
  std::uint32_t id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

std::size_t message_size(const ChannelMessage& message) {
  if (auto* bytes = std::get_if<Bytes>(&message)) return bytes->size();
  if (auto* ordered = std::get_if<nlohmann::ordered_json>(&message)) return ordered_json_text(*ordered).size();
  return json_text(std::get<nlohmann::json>(message)).size();
}

bool is_inline(const ChannelMessage& message) { return message_size(message) <= kInlineLimit; }

std::string channel_message_script(std::uint32_t channel, std::uint32_t index,
                                   const ChannelMessage& message) {
  CallOutcome as_value;
  if (auto* bytes = std::get_if<Bytes>(&message))
    as_value.value = *bytes;
  else if (auto* ordered = std::get_if<nlohmann::ordered_json>(&message))
    as_value.value = *ordered;
  else
    as_value.value = std::get<nlohmann::json>(message);
  return message_item_script(channel, index, script_value(as_value));
}

std::optional<std::string> inline_message_script(std::uint32_t channel, std::uint32_t index,
                                                 const ChannelMessage& message) {
  // Bytes are measured by count before any script is written. Exactly kInlineLimit (8192) bytes
  // still goes inline.
  if (auto* bytes = std::get_if<Bytes>(&message)) {
    if (bytes->size() > kInlineLimit) return std::nullopt;
    return channel_message_script(channel, index, message);
  }
  // The JSON value's script form is its JSON text (script_value).
  auto* ordered = std::get_if<nlohmann::ordered_json>(&message);
  // The same text is both measured and embedded. A message whose text is 8192 characters goes
  // inline, while one of 8193 goes to the store.
  std::string text = ordered ? ordered_json_text(*ordered) : json_text(std::get<nlohmann::json>(message));
  if (text.size() > kInlineLimit) return std::nullopt;
  return message_item_script(channel, index, text);
}

// Uses the page's own invoke to fetch the message. On success the fetched body goes to runCallback
// in the same {message, index} form as an inline item. A failure is only logged to the console.
std::string channel_fetch_script(std::uint32_t channel, std::uint32_t index) {
  const std::string id = std::to_string(channel);
  const std::string at = std::to_string(index);
  std::string s;
  s += "(function(){var b=";
  s += bridge();
  s += ";if(!b)return;b.invoke(";
  s += json_text(std::string(kChannelFetchCommand));
  s += ",{channel:" + id + ",index:" + at + "}).then(function(m){b.runCallback(" + id +
       ",{message:m,index:" + at + "});},function(e){console.error('channel " + id +
       ": message " + at + " could not be fetched:',e);});})()";
  return s;
}

std::string channel_end_script(std::uint32_t channel, std::uint32_t count) {
  return callback_script(channel, "{end:true,index:" + std::to_string(count) + "}");
}

void LargeMessageStore::put(std::string_view webview, std::uint32_t channel, std::uint32_t index,
                            ChannelMessage message) {
  std::lock_guard lock(mutex_);
  // insert_or_assign replaces any message already stored under the same web view, channel and
  // index.
  items_.insert_or_assign(Key{std::string(webview), channel, index}, std::move(message));
}

std::optional<ChannelMessage> LargeMessageStore::take(std::string_view webview,
                                                      std::uint32_t channel, std::uint32_t index) {
  std::lock_guard lock(mutex_);
  auto it = items_.find(Key{std::string(webview), channel, index});
  if (it == items_.end()) return std::nullopt;
  // extract removes the entry and moves its value out, so a key can be taken only once.
  auto node = items_.extract(it);
  return std::optional<ChannelMessage>(std::move(node.mapped()));
}

void LargeMessageStore::drop_webview(std::string_view webview) {
  std::lock_guard lock(mutex_);
  for (auto it = items_.begin(); it != items_.end();) {
    if (std::get<0>(it->first) == webview)
      it = items_.erase(it);
    else
      ++it;
  }
}

std::size_t LargeMessageStore::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

std::optional<ChannelFetch> parse_channel_fetch(const nlohmann::json& args) {
  if (!args.is_object()) return std::nullopt;
  auto channel = args.find("channel");
  auto index = args.find("index");
  if (channel == args.end() || index == args.end()) return std::nullopt;
  auto c = json_integer<std::uint32_t>(*channel);
  auto i = json_integer<std::uint32_t>(*index);
  if (!c || !i) return std::nullopt;
  return ChannelFetch{*c, *i};
}

}  // namespace appshell::windowshell
