/*
 * Classifies a page's call name as a dispatcher call, a module call or a rejection, and builds the
 * fixed rejection texts with one allocation each.
 */
#include "context/grants/command_route.h"

namespace appshell::context {

namespace {

constexpr std::string_view kModulePrefix = "plugin:";

std::string join(std::string_view a, std::string_view b, std::string_view c) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size());
  text.append(a).append(b).append(c);
  return text;
}

}  // namespace

PageCallRoute route_page_call(std::string_view name, const std::optional<GrantMatch>& grant,
                              CallOrigin origin) {
  // The prefix is tested before the grant, so a name without the prefix reaches the dispatcher
  // even when the check refused it.
  if (!name.starts_with(kModulePrefix)) return DispatcherCall{};
  if (!grant && origin != CallOrigin::BridgeChannelFetch) return RejectCall{not_allowed_text(name)};

  std::string_view rest = name.substr(kModulePrefix.size());
  const std::size_t bar = rest.find('|');
  // Example: "plugin:fs|read_file|x" gives module "fs" and command "read_file". "plugin:fs" gives
  // module "fs" with an empty command.
  if (bar == std::string_view::npos) return ModuleCall{std::string(rest), {}};
  std::string_view command = rest.substr(bar + 1);
  command = command.substr(0, command.find('|'));
  return ModuleCall{std::string(rest.substr(0, bar)), std::string(command)};
}

std::string not_allowed_text(std::string_view name) { return join("Command ", name, " not allowed by ACL"); }

std::string module_not_found_text(std::string_view module) { return join("plugin ", module, " not found"); }

std::string command_not_found_text(std::string_view command) {
  return join("Command ", command, " not found");
}

}  // namespace appshell::context
