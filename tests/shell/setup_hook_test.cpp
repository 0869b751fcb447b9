// setup_hook on a backend without a display; its fatal cases in child processes.
#include "shell/setup_hook.h"

#include <gtest/gtest.h>

#include "tests/windowshell/fake_backend.h"

namespace appshell::shell {
namespace {

using windowshell::testing::FakeBackend;
using windowshell::testing::FakeLog;

// Builds an App whose config holds only the given window entries. It has an empty run key, no
// modules and no commands, so setup_hook sees nothing but those entries. The fake backend records
// everything it is asked into the shared log.
std::unique_ptr<windowshell::App> app_with(std::vector<context::WindowEntry> entries,
                                           std::shared_ptr<FakeLog> log) {
  context::ApplicationContext ctx;
  ctx.config.windowEntries = std::move(entries);
  return std::make_unique<windowshell::App>(std::move(ctx), windowshell::RunKey{}, std::vector<windowshell::Module>{},
                                            windowshell::CommandTable{}, std::make_unique<FakeBackend>(log));
}

// Every entry has the same 1440x900 size and create set to false, so only the label and title
// differ between tests.
context::WindowEntry entry(std::string label, std::string title) {
  context::WindowEntry e;
  e.label = std::move(label);
  e.title = std::move(title);
  e.width = 1440;
  e.height = 900;
  e.create = false;
  return e;
}

// Two entries go in, but the log must show exactly one window, built from the first, and the
// second label must find no window. The new-window callback recorded for that window must answer
// Allow, even for an outside URL with a narrow, non-resizable feature set.
TEST(SetupHook, OpensOnlyTheFirstEntryWithTheAllowPolicy) {
  auto log = std::make_shared<FakeLog>();
  auto app = app_with({entry("main", "Velmoor Varuri"), entry("second", "Second")}, log);
  ASSERT_TRUE(setup_hook(*app).ok());
  ASSERT_EQ(log->windows.size(), 1u);
  EXPECT_EQ(log->windows[0].builder.entry.label, "main");
  EXPECT_EQ(log->windows[0].builder.entry.title, "Velmoor Varuri");
  EXPECT_EQ(log->windows[0].webview.url, "appshell://localhost/index.html");
  EXPECT_NE(app->window("main"), nullptr);
  EXPECT_EQ(app->window("second"), nullptr);
  windowshell::NewWindowRequest request;
  request.url = "https://elsewhere.example/";
  request.features.width = 400;
  request.features.resizable = false;
  EXPECT_EQ(log->callbacks[0].new_window(std::move(request)), windowshell::NewWindowResponse::Allow);
}

// With the backend failing every create, setup_hook still reports ok, and the app keeps no window
// at all.
TEST(SetupHook, AFailedBuildIsIgnored) {
  auto log = std::make_shared<FakeLog>();
  log->fail_create = true;
  auto app = app_with({entry("main", "Velmoor Varuri")}, log);
  EXPECT_TRUE(setup_hook(*app).ok());
  EXPECT_TRUE(app->windows().empty());
}

// An empty entry list is fatal. EXPECT_DEATH runs the block in a child process and matches the
// message it dies with.
TEST(SetupHookDeathTest, NoWindowEntryEndsTheProcess) {
  EXPECT_DEATH(
      {
        auto app = app_with({}, std::make_shared<FakeLog>());
        (void)setup_hook(*app);
      },
      "window entry: expected a value, found none");
}

// An empty label is rejected by the window builder, and the fatal message carries that builder
// error after the first-entry prefix.
TEST(SetupHookDeathTest, ARejectedEntryEndsTheProcessWithTheBuildersError) {
  EXPECT_DEATH(
      {
        auto app = app_with({entry("", "Nameless")}, std::make_shared<FakeLog>());
        (void)setup_hook(*app);
      },
      "the first window entry must give a window builder: window label must not be empty");
}

}  // namespace
}  // namespace appshell::shell
