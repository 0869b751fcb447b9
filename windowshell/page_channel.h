#pragma once
// A page's callbackChannel as the core sees it: the page bridge makes them from a
// command's argument (PageLink::open_channel), the core only sends and closes.
// Any thread.
#include <nlohmann/json.hpp>

namespace appshell::windowshell {

class PageChannel {
 public:
  virtual ~PageChannel() = default;
  // False once the channel is closed (the message is not sent).
  virtual bool send(nlohmann::json message) = 0;
  // Sends the end item once; later calls do nothing.
  virtual void close() = 0;
};

}  // namespace appshell::windowshell
