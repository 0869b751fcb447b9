// A stop signal ends the run through the exit event; a second one while exiting ends
// the process at once. Each case runs in a child process of its own.
#include "windowshell/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"

namespace appshell::windowshell {
namespace {

// Runs an app on the fake backend whose setup hook sends `signo` to the process; the
// exit listener prints a line and then runs `while_exiting`. Ends with the run's code.
[[noreturn]] void run_and_signal(int signo, std::function<void()> while_exiting) {
  AppBuilder builder(RunKey{});
  builder.set_setup_hook([signo, while_exiting](App& app) -> Result<void> {
    exit_on_stop_signals(app);
    app.on_exit([&app, while_exiting] {
      std::fprintf(stderr, "exit event on the main thread: %d\n", app.on_main_thread() ? 1 : 0);
      if (while_exiting) while_exiting();
    });
    ::kill(::getpid(), signo);
    return {};
  });
  auto result = std::move(builder).run_app(testing::one_window_context(),
                                           std::make_unique<testing::FakeBackend>(std::make_shared<testing::FakeLog>()));
  std::fflush(stderr);
  std::_Exit(result ? *result : 99);
}

class StopSignals : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(StopSignals, EndTheRunThroughTheExitEvent) {
  const int signo = GetParam();
  EXPECT_EXIT(run_and_signal(signo, nullptr), ::testing::ExitedWithCode(128 + signo),
              "exit event on the main thread: 1");
}

TEST_P(StopSignals, ASecondSignalWhileExitingEndsAtOnce) {
  const int signo = GetParam();
  // The exit listener is stuck (a save on a hung disk, say) when the second comes.
  EXPECT_EXIT(run_and_signal(signo,
                             [signo] {
                               ::kill(::getpid(), signo);
                               std::this_thread::sleep_for(std::chrono::seconds(20));
                             }),
              ::testing::KilledBySignal(signo), "exit event on the main thread: 1");
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, StopSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace
}  // namespace appshell::windowshell
