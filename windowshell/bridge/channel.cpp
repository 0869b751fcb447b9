/*
 * Turns a command's sends into page items. Each send first takes its index, then evaluates an item
 * script in the web view if that view is still alive. Small messages go inline; larger ones go
 * through the bridge's LargeMessageStore and a fetch script. close sends the end item with the
 * counter's total.
 */
#include "windowshell/bridge/channel.h"

#include "windowshell/app.h"
#include "windowshell/bridge/page_bridge.h"
#include "windowshell/window.h"

namespace appshell::windowshell {

Result<std::shared_ptr<Channel>> Channel::from_arg(const Invocation& invocation, const nlohmann::json& value) {
  auto id = parse_channel_ref(value);
  if (!id) return Error{"the argument is not a channel: expected \"__CHANNEL__:<id>\""};
  if (!invocation.webview || !invocation.app) return Error{"a channel needs a calling shell web view"};
  return std::make_shared<Channel>(*id, invocation.webview, page_bridge_of(*invocation.app));
}

Channel::Channel(std::uint32_t id, std::weak_ptr<Webview> webview, PageBridge* bridge)
    : id_(id), webview_(std::move(webview)), bridge_(bridge) {}

bool Channel::send(nlohmann::json message) { return send_message(std::move(message)); }

bool Channel::send_ordered(nlohmann::ordered_json message) { return send_message(std::move(message)); }

bool Channel::send_bytes(Bytes bytes) { return send_message(std::move(bytes)); }

bool Channel::send_message(ChannelMessage message) {
  if (closed_.load()) return false;
  // The index is taken before the web view is checked. A send to a gone web view therefore still
  // uses an index, counts in close's total and returns true.
  const std::uint32_t index = counter_.begin_send();
  auto webview = webview_.lock();
  if (!webview) return true;
  // Without a bridge there is no store to fetch from, so every message goes inline whatever its
  // size.
  if (!bridge_) {
    webview->eval(channel_message_script(id_, index, message));
    return true;
  }
  // Written once: the same text decides inline against fetch and is sent.
  if (auto script = inline_message_script(id_, index, message)) {
    webview->eval(std::move(*script));
    return true;
  }
  // Large bodies never pass through script text: the page fetches them.
  bridge_->large_messages().put(webview->label(), id_, index, std::move(message));
  webview->eval(channel_fetch_script(id_, index));
  return true;
}

void Channel::close() {
  if (closed_.exchange(true)) return;
  if (auto webview = webview_.lock()) webview->eval(channel_end_script(id_, counter_.sent()));
}

}  // namespace appshell::windowshell
