#pragma once
// A page's callbackChannel as a command sees it: messages go out in the order their
// sends begin, small ones inline, large ones stored for the page to fetch; close()
// sends the end item with the number of messages sent.
//
//   auto channel = Channel::from_arg(invocation, args["onEvent"]);   // "__CHANNEL__:<id>"
//   if (!channel) return invocation.call.reject(channel.error());
//   (*channel)->send({{"event", "Started"}});
//   (*channel)->close();
//
// Any thread. The channel refers to its web view weakly: once the web view is gone,
// sends do nothing.
#include <atomic>
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "windowshell/bridge/channel_state.h"
#include "windowshell/invocation.h"
#include "windowshell/page_channel.h"

namespace appshell::windowshell {

class Webview;
class PageBridge;

class Channel final : public PageChannel {
 public:
  // The channel named by an argument value of the calling web view.
  static Result<std::shared_ptr<Channel>> from_arg(const Invocation& invocation, const nlohmann::json& value);

  Channel(std::uint32_t id, std::weak_ptr<Webview> webview, PageBridge* bridge);

  std::uint32_t id() const { return id_; }

  // False once the channel is closed (the message is not sent).
  bool send(nlohmann::json message) override;
  bool send_ordered(nlohmann::ordered_json message);  // its keys in the order they were set
  bool send_bytes(Bytes bytes);
  // Sends the end item once; later calls do nothing.
  void close() override;

 private:
  bool send_message(ChannelMessage message);

  std::uint32_t id_;
  std::weak_ptr<Webview> webview_;
  PageBridge* bridge_;
  ChannelCounter counter_;
  std::atomic<bool> closed_{false};
};

}  // namespace appshell::windowshell
