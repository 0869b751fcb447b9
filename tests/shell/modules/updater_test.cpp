// The updater module's start: the settings that stop the shell, and the one that starts it.
#include "shell/modules/updater.h"

#include <gtest/gtest.h>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"

namespace appshell::shell {
namespace {

// Starts an app with the updater on `settings` (from moduleSettings, or the test seam)
// and ends it at once; answers the exit code.
int run_with(const nlohmann::ordered_json& settings, bool through_seam = false) {
  windowshell::AppBuilder builder(windowshell::RunKey{});
  UpdaterOptions options;
  if (through_seam) options.settings = settings;
  builder.register_module(make_updater_module(std::move(options)));
  builder.set_setup_hook([](windowshell::App& app) -> Result<void> {
    app.exit(0);
    return {};
  });
  context::ApplicationContext context = windowshell::testing::one_window_context();
  if (!through_seam) context.config.moduleSettings["updater"] = settings;
  auto log = std::make_shared<windowshell::testing::FakeLog>();
  auto result = std::move(builder).run_app(std::move(context), std::make_unique<windowshell::testing::FakeBackend>(log));
  return result ? *result : -1;
}

TEST(UpdaterModule, StartsOnHttpsEndpoints) {
  EXPECT_EQ(run_with(nlohmann::ordered_json::parse(R"({"endpoints":["https://a.example/latest.json"],"pubkey":"k"})")), 0);
}

TEST(UpdaterModuleDeathTest, SettingsOfAnotherFormOrAnInsecureEndpointStopTheShell) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(run_with(nlohmann::ordered_json::parse(R"({"endpoints":["http://a.example/latest.json"],"pubkey":"k"})")),
               "The configured updater endpoint must use a secure protocol like `https`\\.");
  EXPECT_DEATH(run_with(nlohmann::ordered_json::parse(R"({"endpoints":["http://a.example/x"],"pubkey":"k"})"), true),
               "must use a secure protocol");
  EXPECT_DEATH(run_with(nlohmann::ordered_json::parse(R"({"endpoints":"https://a.example/x","pubkey":"k"})")),
               "invalid settings of the `updater` module: `endpoints`");
  EXPECT_DEATH(run_with(nlohmann::ordered_json::parse(R"([])")), "invalid settings of the `updater` module: ");
}

}  // namespace
}  // namespace appshell::shell
