#pragma once
// Where a page's command call goes, decided from its name and the permission check,
// and the texts with which refused or unknown calls are rejected.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "context/grants/check_grant.h"

namespace appshell::context {

// Reject the page's promise with `message`.
struct RejectCall {
  std::string message;
  friend bool operator==(const RejectCall&, const RejectCall&) = default;
};

// Hand the call to the module named `module`; its `command` may be empty.
struct ModuleCall {
  std::string module;
  std::string command;
  friend bool operator==(const ModuleCall&, const ModuleCall&) = default;
};

// The shell's own command: hand the call to the command dispatcher.
struct DispatcherCall {
  friend bool operator==(const DispatcherCall&, const DispatcherCall&) = default;
};

using PageCallRoute = std::variant<RejectCall, ModuleCall, DispatcherCall>;

enum class CallOrigin {
  PageCode,
  // The bridge's own fetch of a large channel message, which the grants do not cover.
  // Only the call intake may say so, for the fetch command it made itself.
  BridgeChannelFetch,
};

// A name starting "plugin:" (lower case) is a module call: refused with the
// not-allowed text unless `grant` admitted it or it is the bridge's fetch; otherwise
// split after the prefix at the first "|" (text after a second "|" is ignored). Every
// other name goes to the dispatcher, whatever the grant check said.
PageCallRoute route_page_call(std::string_view name, const std::optional<GrantMatch>& grant,
                              CallOrigin origin);

// "Command " + name + " not allowed by ACL"
std::string not_allowed_text(std::string_view name);
// "plugin " + module + " not found": no module of that name is registered.
std::string module_not_found_text(std::string_view module);
// "Command " + command + " not found": for a module that does not know the command
// (its command name), and for a name that the dispatcher does not handle (the whole name).
std::string command_not_found_text(std::string_view command);

}  // namespace appshell::context
