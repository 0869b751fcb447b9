#pragma once
// The "shell" module: opens an address with the system's default application.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "windowshell/module.h"

namespace appshell::shell {

// The rule an address must match before it is handed to the opener.
inline constexpr std::string_view kShellOpenRule = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Whether `address` matches kShellOpenRule with the regular-expression semantics
// of the page's script engine (\w is [A-Za-z0-9_]; "." is any character but a
// line terminator).
bool passes_open_rule(std::string_view address);

// The validation message of an address that fails the rule.
std::string open_rule_violation_text();

// Checks `address` against the rule and hands it to `opener` as its one argument
// (no shell in between), then waits for the opener to end. A failed rule, a
// failed start and an opener that does not end with status 0 are errors.
Result<void> open_address(const std::string& opener, const std::string& address);

// The arguments of "open": `path` (the address), `with` (refused: the program is
// always the system's opener).
Result<std::string> open_address_argument(const nlohmann::json& args);

struct ShellModuleOptions {
  std::string opener;       // the system's opener program ("xdg-open", "/usr/bin/open")
  std::string page_script;  // the link takeover
};

windowshell::Module make_shell_module(ShellModuleOptions options);

}  // namespace appshell::shell
