// The shell's own command "start_server" through the dispatcher, and the "oauth"
// module's "cancel", on the real port 127.0.0.1:8042.
#include "shell/command_dispatcher.h"

#include <gtest/gtest.h>

#include "shell/loopback/oauth_cancel.h"
#include "shell/modules/oauth.h"
#include "shell/loopback/listening_socket.h"
#include "tests/shell/loopback/loopback_test_client.h"
#include "tests/shell/modules/module_test_call.h"

namespace appshell::shell {
namespace {

using namespace appshell::shell::testing;

windowshell::Invocation shell_command(CapturedCall& captured, std::string name,
                                      nlohmann::json args = nlohmann::json::object()) {
  windowshell::Invocation invocation = captured.invocation("", "", std::move(args));
  invocation.command = std::move(name);
  invocation.module.clear();
  invocation.module_command.clear();
  return invocation;
}

std::optional<windowshell::CallOutcome> cancel(nlohmann::json args) {
  CapturedCall captured;
  EXPECT_TRUE(handle_oauth_command(captured.invocation("oauth", "cancel", std::move(args))));
  return captured.wait();
}

class StartServerCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(wait_until_refused(kLoopbackPort)) << "port 8042 is busy"; }
  void TearDown() override {
    (void)oauth_cancel(kLoopbackPort);
    EXPECT_TRUE(wait_until_refused(kLoopbackPort));
  }

  std::optional<windowshell::CallOutcome> start(nlohmann::json args = nlohmann::json::object()) {
    CapturedCall captured;
    EXPECT_TRUE(command_dispatcher(shell_command(captured, "start_server", std::move(args))));
    return captured.wait();
  }
};

TEST_F(StartServerCommand, ResolvesWithTheNumber8042) {
  const auto outcome = start();
  ASSERT_TRUE(outcome.has_value());
  ASSERT_EQ(outcome->kind, windowshell::CallOutcome::Kind::Resolve);
  const auto* value = std::get_if<nlohmann::json>(&outcome->value);
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(value->is_number_unsigned());
  EXPECT_EQ(value->dump(), "8042");
  // Bound and accepting once the call has resolved.
  EXPECT_EQ(connect_loopback(kLoopbackPort).error, 0);
}

TEST_F(StartServerCommand, IgnoresItsArguments) {
  EXPECT_TRUE(resolved_with(start({{"port", 1}, {"ports", {9000}}}), 8042));
}

TEST_F(StartServerCommand, SecondCallIsRejectedWithAddressInUse) {
  ASSERT_TRUE(resolved_with(start(), 8042));
  EXPECT_EQ(rejection_text(start()), "Address already in use (os error 98)");
  const std::optional<std::string> page = round_trip(kLoopbackPort, "GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->starts_with("HTTP/1.1 200 OK\r\nContent-Length: 472\r\n"));
}

TEST_F(StartServerCommand, CancelStopsTheListenerAndThePortIsFreeAgain) {
  ASSERT_TRUE(resolved_with(start(), 8042));
  EXPECT_TRUE(resolved_with(cancel({{"port", 8042}}), nullptr));
  ASSERT_TRUE(wait_until_refused(kLoopbackPort));
  EXPECT_EQ(rejection_text(cancel({{"port", 8042}})), "Connection refused (os error 111)");
  EXPECT_TRUE(resolved_with(start(), 8042));
}

TEST(CommandDispatcher, HandlesNoOtherName) {
  for (const char* name : {"Start_server", "START_SERVER", "start_server ", " start_server",
                           "start_serve", "tart_server", "start-server",
                           "plugin:oauth|start_server", ""}) {
    CapturedCall captured;
    windowshell::Invocation invocation = shell_command(captured, name);
    EXPECT_FALSE(command_dispatcher(std::move(invocation))) << name;
    // Untouched, so that the window shell can reject it with its own text.
    EXPECT_TRUE(invocation.call.pending()) << name;
  }
  CapturedCall captured;
  windowshell::Invocation nul = shell_command(captured, std::string("start_server\0", 13));
  EXPECT_FALSE(command_dispatcher(std::move(nul)));
}

TEST(OauthModule, RejectsABadPortAndKnowsOnlyCancel) {
  EXPECT_EQ(rejection_text(cancel({{"port", 70000}})),
            "invalid argument `port` of command `cancel`: expected an integer from 0 to 65535");
  EXPECT_EQ(rejection_text(cancel(nlohmann::json::object())),
            "missing argument `port` of command `cancel`");

  CapturedCall captured;
  windowshell::Invocation start = captured.invocation("oauth", "start", {{"port", 8042}});
  EXPECT_FALSE(handle_oauth_command(std::move(start)));
  EXPECT_TRUE(start.call.pending());
  EXPECT_EQ(make_oauth_module().name, "oauth");
}

}  // namespace
}  // namespace appshell::shell
