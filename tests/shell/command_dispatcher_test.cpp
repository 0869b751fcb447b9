// The table of the shell's own commands, without the loopback port.
#include "shell/command_dispatcher.h"

#include <gtest/gtest.h>

namespace appshell::shell {
namespace {

using windowshell::find_command;

// Lookup is exact. Other letter case, surrounding spaces, truncations, a dash, a module-qualified
// form and the empty name all miss.
TEST(CommandDispatcher, HandlesNoOtherName) {
  const windowshell::CommandTable commands = shell_commands();
  EXPECT_NE(find_command(commands, "start_server"), nullptr);
  for (const char* name : {"Start_server", "START_SERVER", "start_server ", " start_server",
                           "start_serve", "tart_server", "start-server",
                           "plugin:oauth|start_server", ""}) {
    EXPECT_EQ(find_command(commands, name), nullptr) << name;
  }
  // A 13-byte name ending in NUL must not match the 12-byte start_server, so the length counts,
  // not only the bytes up to the NUL.
  EXPECT_EQ(find_command(commands, std::string("start_server\0", 13)), nullptr);
}

// Test commands passed in keep their entry when a name collides. The table stays at two entries,
// and start_server keeps the Inline run_on given here, while the default table's entry is Task.
TEST(CommandDispatcher, TestCommandsComeFirstAndWinAName) {
  windowshell::CommandTable first;
  first["probe"] = {windowshell::RunOn::Inline, [](windowshell::Invocation) {}};
  first["start_server"] = {windowshell::RunOn::Inline, [](windowshell::Invocation) {}};
  const windowshell::CommandTable commands = shell_commands(std::move(first));
  EXPECT_EQ(commands.size(), 2u);
  ASSERT_NE(find_command(commands, "probe"), nullptr);
  ASSERT_NE(find_command(commands, "start_server"), nullptr);
  EXPECT_EQ(find_command(commands, "start_server")->run_on, windowshell::RunOn::Inline);
  EXPECT_EQ(find_command(shell_commands(), "start_server")->run_on, windowshell::RunOn::Task);
}

}  // namespace
}  // namespace appshell::shell
