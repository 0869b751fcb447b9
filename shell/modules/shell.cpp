#include "shell/modules/shell.h"

#include <array>
#include <utility>

#include "base/system/spawn.h"
#include "base/system/thread.h"
#include "windowshell/command_args.h"

namespace appshell::shell {
namespace {

bool is_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "." of the page's engine: anything but \n, \r, U+2028 and U+2029 (E2 80 A8/A9).
bool starts_with_non_terminator(std::string_view rest) {
  if (rest.empty() || rest[0] == '\n' || rest[0] == '\r') return false;
  return !(rest.size() >= 3 && rest[0] == '\xE2' && rest[1] == '\x80' && (rest[2] == '\xA8' || rest[2] == '\xA9'));
}

}  // namespace

bool passes_open_rule(std::string_view address) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"mailto:", "tel:", "http://", "https://"};
  for (std::string_view scheme : kSchemes) {
    if (!address.starts_with(scheme)) continue;
    const std::string_view rest = address.substr(scheme.size());
    // \w+ followed by .+: one word character, then one more character that is
    // not a line terminator (a line terminator is no word character either, so
    // a longer \w+ cannot help).
    if (!rest.empty() && is_word(rest[0]) && starts_with_non_terminator(rest.substr(1))) return true;
  }
  return false;
}

std::string open_rule_violation_text() {
  return "invalid value at position 0: the address must match " + std::string(kShellOpenRule);
}

Result<void> open_address(const std::string& opener, const std::string& address) {
  if (!passes_open_rule(address)) return Error{open_rule_violation_text()};
  Result<pid_t> started = spawn_program(opener, {opener, address}, SearchPath::Yes);
  if (!started) return Error{"failed to start " + opener + ": " + started.error()};
  Result<int> status = wait_for_exit(*started);
  if (!status) return Error{opener + " " + status.error()};
  if (*status != 0) return Error{opener + " exited with status " + std::to_string(*status)};
  return {};
}

Result<std::string> open_address_argument(const nlohmann::json& args) {
  const windowshell::Args read(args, "open");
  Result<std::optional<std::string>> with = read.optional_string("with");
  if (!with) return Error{with.error()};
  // The page must not choose the program that runs.
  if (with->has_value()) return read.invalid("with", "only the system's default application can open an address");
  return read.string("path");
}

windowshell::Module make_shell_module(ShellModuleOptions options) {
  windowshell::Module module;
  module.name = "shell";
  module.page_script = std::move(options.page_script);
  // open_address holds the address to the open rule. The opener may run for as long
  // as the program it starts, so it is waited for on a thread of its own rather than
  // on a task worker; the arguments are read at once.
  auto open = [opener = std::move(options.opener)](windowshell::Invocation invocation) {
    Result<std::string> address = open_address_argument(invocation.json_args());
    if (!address) return invocation.call.reject_text(address.error());
    // No thread for a command is fatal.
    start_thread_or_abort([opener, address = std::move(*address), call = std::move(invocation.call)]() mutable {
      windowshell::settle_with(call, open_address(opener, address));
    }).detach();
  };
  module.commands["open"] = {windowshell::RunOn::Inline, std::move(open)};
  return module;
}

}  // namespace appshell::shell
