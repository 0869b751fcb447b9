// The app module's answers, through its command table on a running app.
#include "windowshell/builtin_modules.h"

#include <gtest/gtest.h>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"
#include "windowshell/appshell_version.h"
#include "windowshell/target_platform.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;

struct Answer {
  bool resolved = false;
  json value;
};

// Runs the app module's `command` as a call of the web view `webview`.
Answer call(App& app, const std::string& command, json args, const std::string& webview = "main") {
  // An app without the module, or a command name the module lacks, comes back unresolved with a
  // message, so the test's failure output still names the command.
  const Module* module = app.find_module("app");
  const Command* entry = module ? find_command(module->commands, command) : nullptr;
  if (entry == nullptr) return {false, "no command " + command};
  Answer answer;
  Invocation inv;
  inv.command = "plugin:app|" + command;
  inv.module = "app";
  inv.module_command = command;
  inv.args = std::move(args);
  // The same label names the window and the web view. Passing "other" makes the call come from a
  // web view whose listeners are kept apart from those of "main".
  inv.window_label = webview;
  inv.webview_label = webview;
  inv.app = &app;
  // The handler is expected to answer during run_command, since the answer is read as soon as
  // run_command returns; an outcome that came later would never reach the returned copy.
  inv.call = CallHandle([&](CallOutcome outcome) {
    answer.resolved = outcome.kind == CallOutcome::Kind::Resolve;
    // A resolved call carries JSON, and a rejection carries text. The text is stored as a JSON
    // string so that the tests can compare refusal messages the same way as answers.
    if (const auto* v = std::get_if<json>(&outcome.value)) answer.value = *v;
    if (const auto* t = std::get_if<std::string>(&outcome.value)) answer.value = *t;
  });
  run_command(app, *entry, std::move(inv));
  return answer;
}

// Runs an app with the app module and a main window; `body` runs in its setup hook.
void with_app(const std::function<void(App&, testing::FakeLog&)>& body) {
  // The name, version and bundle id set here are the values the identity test expects back from
  // `name`, `version` and `identifier`.
  context::ApplicationContext context = testing::one_window_context();
  context.packageIdentity.name = "Velmoor Varuri";
  context.packageIdentity.version = *SemVer::parse("3.57.3");
  context.config.bundleId = "com.harrowfield.velm-app";
  auto log = std::make_shared<testing::FakeLog>();
  AppBuilder builder(RunKey{});
  builder.register_module(builtin_app_module());
  // The body runs inside the setup hook, after the main window exists, so commands find a live
  // app. exit(0) afterwards lets run_app return, and the ASSERT below checks that it ended without
  // error.
  builder.set_setup_hook([&](App& app) -> Result<void> {
    auto window = app.build_window(*window_builder_from_entry(context::WindowEntry{}));
    if (!window) return Error{window.error()};
    body(app, *log);
    app.exit(0);
    return {};
  });
  ASSERT_TRUE(std::move(builder).run_app(std::move(context), std::make_unique<testing::FakeBackend>(log)).ok());
}

TEST(BuiltinApp, AnswersTheIdentityTheBundleAndTheShell) {
  with_app([](App& app, testing::FakeLog&) {
    // Each pair is a command and its expected answer. The first three come from the context that
    // with_app sets up; the rest come from the shell's own constants and the target platform.
    const std::pair<const char*, json> cases[] = {
        {"name", "Velmoor Varuri"},
        {"version", "3.57.3"},
        {"identifier", "com.harrowfield.velm-app"},
        {"appshell_version", std::string(kAppShellVersion)},
        {"bundle_type", std::string(target_platform().update_bundle_type)},
        {"supports_multiple_windows", true},
    };
    for (const auto& [command, expected] : cases) {
      const Answer answer = call(app, command, json::object());
      EXPECT_TRUE(answer.resolved) << command << ": " << answer.value;
      EXPECT_EQ(answer.value, expected) << command;
    }
  });
}

TEST(BuiltinApp, ListenersAreKeptPerWebViewUntilRemovedOrTheDocumentGoes) {
  with_app([](App& app, testing::FakeLog& log) {
    // Two registrations for the same event must get distinct unsigned ids. The handler strings are
    // passed through as they stand.
    const Answer first = call(app, "register_listener", {{"event", "back-button"}, {"handler", "__CHANNEL__:7"}});
    const Answer second = call(app, "register_listener", {{"event", "back-button"}, {"handler", "__CHANNEL__:8"}});
    ASSERT_TRUE(first.resolved && second.resolved);
    ASSERT_TRUE(first.value.is_number_unsigned());
    EXPECT_NE(first.value, second.value);

    const json one = {{"event", "back-button"}, {"id", first.value}};
    // Another web view's, or the same id under another event: not this listener.
    EXPECT_EQ(call(app, "remove_listener", one, "other").value,
              "no listener " + first.value.dump() + " for the event `back-button`");
    // A listener is looked up by web view, event and id together, so the right id under the wrong
    // event is refused.
    EXPECT_FALSE(call(app, "remove_listener", {{"event", "other"}, {"id", first.value}}).resolved);
    const Answer removed = call(app, "remove_listener", one);
    EXPECT_TRUE(removed.resolved);
    EXPECT_TRUE(removed.value.is_null());
    // Removal succeeds once with a null answer; the same id is then unknown.
    EXPECT_FALSE(call(app, "remove_listener", one).resolved);  // only once

    // A new document in the web view drops the old document's listeners.
    ASSERT_FALSE(log.callbacks.empty());
    // The backend's callbacks for the latest web view are reported a committed navigation. The
    // second listener was never removed, yet afterwards it can no longer be found.
    log.callbacks.back().page_load(PageLoad::Committed, "appshell://localhost/index.html");
    EXPECT_FALSE(call(app, "remove_listener", {{"event", "back-button"}, {"id", second.value}}).resolved);
  });
}

TEST(BuiltinApp, ListenerArgumentsAreChecked) {
  with_app([](App& app, testing::FakeLog&) {
    // Each case is a command with bad arguments and the exact refusal text. For example, an id of
    // -1 falls outside the range 0 to 4294967295, the unsigned 32-bit range given in the message.
    const std::pair<std::pair<const char*, json>, const char*> cases[] = {
        {{"register_listener", {{"handler", "__CHANNEL__:1"}}}, "missing argument `event` of command `register_listener`"},
        {{"register_listener", {{"event", ""}, {"handler", "__CHANNEL__:1"}}},
         "invalid argument `event` of command `register_listener`: expected an event name"},
        {{"register_listener", {{"event", "e"}}}, "missing argument `handler` of command `register_listener`"},
        {{"remove_listener", {{"event", "e"}}}, "missing argument `id` of command `remove_listener`"},
        {{"remove_listener", {{"event", "e"}, {"id", -1}}},
         "invalid argument `id` of command `remove_listener`: expected an integer from 0 to 4294967295"},
    };
    for (const auto& [command, expected] : cases) {
      const Answer answer = call(app, command.first, command.second);
      EXPECT_FALSE(answer.resolved) << command.first;
      EXPECT_EQ(answer.value, expected) << command.first;
    }
  });
}

}  // namespace
}  // namespace appshell::windowshell
