// The built-in modules' answers to bad arguments, through their command tables on
// a running app with the page bridge (which brings the event and resources modules).
#include "windowshell/builtin_modules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"
#include "windowshell/bridge/page_bridge.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;

struct Case {
  const char* module;
  const char* command;
  json args;
  std::string rejection;
};

// The text of a rejection, whether it came as text or as a JSON string.
std::string rejection_of(const CallOutcome& outcome) {
  if (outcome.kind != CallOutcome::Kind::Reject) return "(resolved)";
  if (const auto* text = std::get_if<std::string>(&outcome.value)) return *text;
  if (const auto* value = std::get_if<json>(&outcome.value); value && value->is_string()) return value->get<std::string>();
  return "(not a text)";
}

TEST(BuiltinModules, NameTheCommandAndTheArgumentOfABadArgument) {
  const Case cases[] = {
      {"window", "set_fullscreen", {{"value", "yes"}},
       "invalid argument `value` of command `set_fullscreen`: expected a boolean"},
      {"window", "set_title", json::object(), "missing argument `value` of command `set_title`"},
      {"window", "set_position", {{"value", {{"x", 1}}}},
       "invalid argument `value` of command `set_position`: expected `x` and `y`"},
      {"window", "set_size", {{"value", {{"width", -1}, {"height", 2}}}},
       "invalid argument `value` of command `set_size`: a size is not negative"},
      {"window", "set_size", {{"value", 3}}, "invalid argument `value` of command `set_size`: expected an object"},
      {"webview", "set_webview_zoom", {{"value", "2"}},
       "invalid argument `value` of command `set_webview_zoom`: expected a number"},
      {"resources", "close", {{"rid", -1}}, "invalid argument `rid` of command `close`: expected a resource id"},
      {"resources", "close", json::object(), "missing argument `rid` of command `close`"},
      {"event", "listen", {{"event", "e"}}, "missing argument `handler` of command `listen`"},
      {"event", "listen", {{"event", 1}, {"handler", 1}}, "invalid argument `event` of command `listen`: expected a string"},
      {"event", "unlisten", {{"event", "e"}, {"eventId", 1.5}},
       "invalid argument `eventId` of command `unlisten`: expected an integer from 0 to 4294967295"},
      {"event", "emit_to", {{"event", "e"}}, "missing argument `target` of command `emit_to`"},
      {"event", "emit_to", {{"event", "e"}, {"target", {{"kind", "Nope"}}}},
       "invalid argument `target` of command `emit_to`: unknown event target kind: Nope"},
  };
  std::mutex mutex;
  std::map<std::size_t, std::string> answers;
  std::atomic<std::size_t> settled{0};

  context::ApplicationContext context;
  context.config.windowEntries.push_back(context::WindowEntry{});
  AppBuilder builder(RunKey{});
  builder.set_page_bridge(page_bridge_installer());
  builder.set_setup_hook([&](App& app) -> Result<void> {
    auto window = app.build_window(*window_builder_from_entry(context::WindowEntry{}));
    if (!window) return Error{window.error()};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Module* module = app.find_module(cases[i].module);
      const Command* command = module ? find_command(module->commands, cases[i].command) : nullptr;
      if (command == nullptr) return Error{std::string("no command ") + cases[i].command};
      Invocation inv;
      inv.command = std::string("plugin:") + cases[i].module + "|" + cases[i].command;
      inv.module = cases[i].module;
      inv.module_command = cases[i].command;
      inv.args = cases[i].args;
      inv.window_label = "main";
      inv.webview_label = "main";
      inv.app = &app;
      inv.webview = app.webview("main");
      inv.call = CallHandle([&, i](CallOutcome outcome) {
        {
          std::lock_guard lock(mutex);
          answers[i] = rejection_of(outcome);
        }
        if (++settled == std::size(cases)) app.exit(0);
      });
      run_command(app, *command, std::move(inv));
    }
    return {};
  });
  auto log = std::make_shared<testing::FakeLog>();
  auto code = std::move(builder).run_app(std::move(context), std::make_unique<testing::FakeBackend>(log));
  ASSERT_TRUE(code.ok()) << code.error();

  std::lock_guard lock(mutex);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(answers[i], cases[i].rejection) << cases[i].module << "|" << cases[i].command;
  }
}

}  // namespace
}  // namespace appshell::windowshell
