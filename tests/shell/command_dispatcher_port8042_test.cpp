// The shell's own command "start_server" through the dispatcher, and the "oauth"
// module's "cancel", on the real port 127.0.0.1:8042.
#include "shell/command_dispatcher.h"

#include <gtest/gtest.h>

#include "shell/loopback/listening_socket.h"
#include "shell/loopback/oauth_cancel.h"
#include "shell/modules/oauth.h"
#include "tests/shell/loopback/loopback_test_client.h"
#include "tests/shell/modules/module_test_call.h"

namespace appshell::shell {
namespace {

using namespace appshell::shell::testing;

// Turns a captured invocation into one of the shell's own commands: the name goes in command and
// both module fields are cleared.
windowshell::Invocation shell_command(CapturedCall& captured, std::string name,
                                      nlohmann::json args = nlohmann::json::object()) {
  windowshell::Invocation invocation = captured.invocation("", "", std::move(args));
  invocation.command = std::move(name);
  invocation.module.clear();
  invocation.module_command.clear();
  return invocation;
}

// Runs the oauth module's cancel through CapturedCall, expects it to be scheduled as a Task, and
// blocks until the outcome arrives.
std::optional<windowshell::CallOutcome> cancel(nlohmann::json args) {
  CapturedCall captured;
  EXPECT_EQ(captured.run(make_oauth_module(), "cancel", std::move(args)), windowshell::RunOn::Task);
  return captured.wait();
}

class StartServerCommand : public ::testing::Test {
 protected:
  // Each test needs 8042 free before it starts; a refused connect means no listener is bound
  // there.
  void SetUp() override { ASSERT_TRUE(wait_until_refused(kLoopbackPort)) << "port 8042 is busy"; }
  // Cancels any listener a test left on 8042 and checks that the port frees, so later tests
  // holding the same port start clean. The cancel result is ignored because the test may already
  // have cancelled.
  void TearDown() override {
    (void)oauth_cancel(kLoopbackPort);
    EXPECT_TRUE(wait_until_refused(kLoopbackPort));
  }

  // Looks up start_server in the shell's table and calls its handler directly, as the dispatcher
  // would for a Task command, then waits for the captured outcome. It returns nullopt when the
  // command is missing.
  std::optional<windowshell::CallOutcome> start(nlohmann::json args = nlohmann::json::object()) {
    CapturedCall captured;
    const windowshell::CommandTable commands = shell_commands();
    const windowshell::Command* command = windowshell::find_command(commands, "start_server");
    EXPECT_NE(command, nullptr);
    if (command == nullptr) return std::nullopt;
    EXPECT_EQ(command->run_on, windowshell::RunOn::Task);
    command->handler(shell_command(captured, "start_server", std::move(args)));
    return captured.wait();
  }
};

TEST_F(StartServerCommand, ResolvesWithTheNumber8042) {
  const auto outcome = start();
  ASSERT_TRUE(outcome.has_value());
  ASSERT_EQ(outcome->kind, windowshell::CallOutcome::Kind::Resolve);
  const auto* value = std::get_if<nlohmann::json>(&outcome->value);
  ASSERT_NE(value, nullptr);
  // The value must be an unsigned JSON number, not the text "8042".
  EXPECT_TRUE(value->is_number_unsigned());
  EXPECT_EQ(value->dump(), "8042");
  // Bound and accepting once the call has resolved.
  EXPECT_EQ(connect_loopback(kLoopbackPort).error, 0);
}

TEST_F(StartServerCommand, IgnoresItsArguments) {
  EXPECT_TRUE(resolved_with(start({{"port", 1}, {"ports", {9000}}}), 8042));
}

// The failed second bind leaves the first listener serving, and it still answers a GET with the
// success page.
TEST_F(StartServerCommand, SecondCallIsRejectedWithAddressInUse) {
  ASSERT_TRUE(resolved_with(start(), 8042));
  EXPECT_EQ(rejection_text(start()), "Address already in use (os error 98)");
  const std::optional<std::string> page = round_trip(kLoopbackPort, "GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->starts_with("HTTP/1.1 200 OK\r\nContent-Length: 472\r\n"));
}

// Once cancelled, the port refuses connections, so a second cancel finds nothing to connect to and
// is rejected, and start_server can bind again.
TEST_F(StartServerCommand, CancelStopsTheListenerAndThePortIsFreeAgain) {
  ASSERT_TRUE(resolved_with(start(), 8042));
  EXPECT_TRUE(resolved_with(cancel({{"port", 8042}}), nullptr));
  ASSERT_TRUE(wait_until_refused(kLoopbackPort));
  EXPECT_EQ(rejection_text(cancel({{"port", 8042}})), "Connection refused (os error 111)");
  EXPECT_TRUE(resolved_with(start(), 8042));
}

// 70000 is outside 16 bits and a missing port is rejected. "start" is not a command of this
// module, so run returns no RunOn for it.
TEST(OauthModule, RejectsABadPortAndKnowsOnlyCancel) {
  EXPECT_EQ(rejection_text(cancel({{"port", 70000}})),
            "invalid argument `port` of command `cancel`: expected an integer from 0 to 65535");
  EXPECT_EQ(rejection_text(cancel(nlohmann::json::object())),
            "missing argument `port` of command `cancel`");

  CapturedCall captured;
  EXPECT_EQ(captured.run(make_oauth_module(), "start", {{"port", 8042}}), std::nullopt);
  EXPECT_EQ(make_oauth_module().commands.size(), 1u);
  EXPECT_EQ(make_oauth_module().name, "oauth");
}

}  // namespace
}  // namespace appshell::shell
