// The built-in modules' answers to bad arguments, through their command tables on
// a running app with the page bridge (which brings the event and resources modules).
#include "windowshell/builtin_modules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <functional>
#include <mutex>
#include <vector>

#include "tests/windowshell/bridge/main_window_app.h"
#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"
#include "windowshell/bridge/page_bridge.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;

// One bad call: the module and command to run, the arguments sent, and the exact rejection text
// expected back.
struct Case {
  const char* module;
  const char* command;
  json args;
  std::string rejection;
};

// The text of a rejection, whether it came as text or as a JSON string.
std::string rejection_of(const CallOutcome& outcome) {
  // A resolved call is turned into text, so a wrong case fails the text comparison instead of
  // throwing.
  if (outcome.kind != CallOutcome::Kind::Reject) return "(resolved)";
  if (const auto* text = std::get_if<std::string>(&outcome.value)) return *text;
  if (const auto* value = std::get_if<json>(&outcome.value); value && value->is_string()) return value->get<std::string>();
  return "(not a text)";
}

using testing::run_with_main_window;

// Looks a module's command up and runs it as a call of the main web view.
Result<void> call_module(App& app, const std::string& module_name, const std::string& command_name,
                         json args, CallHandle call) {
  // A missing module or missing command becomes an Error, which the test bodies return to stop
  // issuing calls.
  const Module* module = app.find_module(module_name);
  const Command* command = module ? find_command(module->commands, command_name) : nullptr;
  if (command == nullptr) return Error{"no command " + command_name};
  // The outcome is not returned here; it reaches the test only through the CallHandle.
  run_command(app, *command, testing::main_webview_invocation(app, module_name, command_name, std::move(args),
                                                             std::move(call)));
  return {};
}

TEST(BuiltinModules, NameTheCommandAndTheArgumentOfABadArgument) {
  // Each text names the argument and the command. listen needs both event and handler. eventId
  // must be a whole number from 0 to 4294967295, so 1.5 is refused. emit_to checks the target's
  // kind by name.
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
  // Handlers may settle in any order, so answers are stored under a lock and counted with an
  // atomic. The app exits once the count reaches the number of cases.
  std::mutex mutex;
  std::map<std::size_t, std::string> answers;
  std::atomic<std::size_t> settled{0};

  auto code = run_with_main_window([&](App& app) -> Result<void> {
    // i is captured by value, so each handler files its answer under its own case after the loop
    // has moved on.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      auto called = call_module(app, cases[i].module, cases[i].command, cases[i].args,
                                CallHandle([&, i](CallOutcome outcome) {
                                  {
                                    std::lock_guard lock(mutex);
                                    answers[i] = rejection_of(outcome);
                                  }
                                  // The exit waits for every case, so a call that never answers
                                  // leaves the loop running.
                                  if (++settled == std::size(cases)) app.exit(0);
                                }));
      // A failed lookup is returned from the body, and the assertion below prints its text.
      if (!called) return called;
    }
    return {};
  });
  ASSERT_TRUE(code.ok()) << code.error();

  std::lock_guard lock(mutex);
  // operator[] gives an empty string for a case whose handler never ran, so a missing answer shows
  // up as a mismatch.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(answers[i], cases[i].rejection) << cases[i].module << "|" << cases[i].command;
  }
}

// What a call answered, as one JSON value: the resolved value, or {"rejected": text}.
json answer_of(const CallOutcome& outcome) {
  // Rejections become an object, so a single EXPECT_EQ on JSON covers both resolved values and
  // rejection texts.
  if (outcome.kind == CallOutcome::Kind::Reject) return {{"rejected", rejection_of(outcome)}};
  if (const auto* value = std::get_if<json>(&outcome.value)) return *value;
  return "(not JSON)";
}

// The getters answer the page's forms from the window's state and the backend's
// monitors and pointer, not from constants: every value below differs from a new
// window's.
TEST(BuiltinModules, WindowGettersAnswerFromTheWindowAndTheDesktop) {
  // The left monitor sits at negative x, and the centre monitor is the primary one with scale
  // factor 2. The cursor is also off the origin, so no answer can come from defaults.
  auto log = std::make_shared<testing::FakeLog>();
  log->monitors = {{"left", {-1920, -200}, {1920, 1080}, 1, false}, {"centre", {0, 0}, {5120, 2880}, 2, true}};
  log->cursor = PhysicalPosition{-7, 9};
  const json left = {{"name", "left"}, {"position", {{"x", -1920}, {"y", -200}}},
                     {"size", {{"width", 1920}, {"height", 1080}}}, {"scaleFactor", 1.0}};
  const json centre = {{"name", "centre"}, {"position", {{"x", 0}, {"y", 0}}},
                       {"size", {{"width", 5120}, {"height", 2880}}}, {"scaleFactor", 2.0}};
  struct Getter {
    const char* command;
    json args;
    json answer;
  };
  // For (-1920, 879.5), x is left's left edge and y is below left's bottom at -200 + 1080 = 880,
  // so the answer is left. For (5120, 0), x is just past centre's right edge at 0 + 5120, so no
  // monitor matches and the answer is null.
  const Getter cases[] = {
      {"get_all_windows", json::object(), json::array({"main"})},
      {"inner_position", json::object(), {{"x", -5}, {"y", 30}}},
      {"is_always_on_top", json::object(), true},
      {"is_closable", json::object(), false},
      {"is_maximizable", json::object(), false},
      {"is_minimizable", json::object(), true},
      {"is_enabled", json::object(), false},
      {"theme", json::object(), "dark"},
      {"primary_monitor", json::object(), centre},
      {"monitor_from_point", {{"x", -1920}, {"y", 879.5}}, left},
      {"monitor_from_point", {{"x", 5120}, {"y", 0}}, nullptr},
      {"monitor_from_point", {{"x", "1"}, {"y", 0}},
       {{"rejected", "invalid argument `x` of command `monitor_from_point`: expected a number"}}},
      {"monitor_from_point", {{"x", 1}}, {{"rejected", "missing argument `y` of command `monitor_from_point`"}}},
      {"cursor_position", json::object(), {{"x", -7}, {"y", 9}}},
      {"activity_name", json::object(), {{"rejected", "activity_name is only available on Android"}}},
      {"scene_identifier", json::object(), {{"rejected", "scene_identifier is only available on iOS"}}},
      {"is_closable", {{"label", "elsewhere"}}, {{"rejected", "window not found"}}},
  };
  std::mutex mutex;
  std::map<std::size_t, json> answers;
  std::atomic<std::size_t> settled{0};

  auto code = run_with_main_window(
      [&](App& app) -> Result<void> {
        // natives.at(0) is the fake native window behind the main window. Its state is set in the
        // running app before any getter is called.
        testing::FakeWindow& native = *log->natives.at(0);
        native.content_position = {-5, 30};
        native.always_on_top = true;
        native.closable = false;
        native.maximizable = false;
        native.enabled = false;
        native.look = Theme::Dark;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
          auto called = call_module(app, "window", cases[i].command, cases[i].args,
                                    CallHandle([&, i](CallOutcome outcome) {
                                      {
                                        std::lock_guard lock(mutex);
                                        answers[i] = answer_of(outcome);
                                      }
                                      if (++settled == std::size(cases)) app.exit(0);
                                    }));
          if (!called) return called;
        }
        return {};
      },
      log);
  ASSERT_TRUE(code.ok()) << code.error();

  std::lock_guard lock(mutex);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(answers[i], cases[i].answer) << cases[i].command << " " << cases[i].args.dump();
  }
}

// A page that presses a zoom key several times ends at the level of its last press.
TEST(BuiltinModules, ZoomCallsTakeEffectInTheOrderSent) {
  // 200 distinct levels from 1.00 to 2.99 in steps of 0.01, so any reordering or any dropped call
  // changes the applied list.
  std::vector<double> sent;
  for (int i = 0; i < 200; ++i) sent.push_back(1.0 + i / 100.0);
  std::atomic<std::size_t> settled{0};
  std::vector<double> applied;

  auto code = run_with_main_window([&](App& app) -> Result<void> {
    for (double level : sent) {
      auto called = call_module(app, "webview", "set_webview_zoom", json{{"value", level}},
                                CallHandle([&](CallOutcome) {
                                  // Only the handler that settles last schedules the read.
                                  if (++settled != sent.size()) return;
                                  // Every level was set before the last answer: read them on the main thread.
                                  app.post_to_main([&] {
                                    // zooms records every level the fake web view was given, in
                                    // order. Equality with sent shows that none was lost or
                                    // reordered.
                                    applied = dynamic_cast<testing::FakeWebview&>(*app.webview("main")->native()).zooms;
                                    app.exit(0);
                                  });
                                }));
      if (!called) return called;
    }
    return {};
  });
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(applied, sent);
}

}  // namespace
}  // namespace appshell::windowshell
