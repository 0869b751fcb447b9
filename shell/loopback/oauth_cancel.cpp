#include "shell/loopback/oauth_cancel.h"

#include <optional>
#include <string_view>

#include "base/json_integer.h"
#include "base/system/syscalls.h"
#include "shell/loopback/loopback_request.h"

namespace appshell::shell {

Result<void> oauth_cancel(std::uint16_t port) {
  Result<UniqueFd> fd = connect_to_loopback(port);
  if (!fd) return Error{fd.error()};
  const std::string_view signal(reinterpret_cast<const char*>(kStopSignal.data()), kStopSignal.size());
  return write_all(fd->get(), signal, WriteTo::kSocket);
}

Result<std::uint16_t> cancel_port_argument(const nlohmann::json& arguments) {
  static constexpr const char* kExpected =
      "invalid argument `port` of command `cancel`: expected an integer from 0 to 65535";
  if (!arguments.is_object()) {
    return Error{"invalid arguments of command `cancel`: expected an object with `port`"};
  }
  const auto found = arguments.find("port");
  if (found == arguments.end()) return Error{"missing argument `port` of command `cancel`"};
  if (const std::optional<std::uint16_t> port = json_integer<std::uint16_t>(*found)) return *port;
  return Error{kExpected};
}

}  // namespace appshell::shell
