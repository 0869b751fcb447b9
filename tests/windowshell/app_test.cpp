// The core's application on a backend without a display.
#include "windowshell/app.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/command_table.h"

namespace appshell::windowshell {
namespace {

using testing::FakeBackend;
using testing::FakeLog;
using testing::named;

// Registering "a" a second time drops the earlier entry and appends the new one, so the order
// a,b,c becomes b,c,a. The count stays at 3, and the surviving settings are the later {"v": 2}.
TEST(AppBuilder, ARegisteredNameAgainReplacesAndMovesToTheEnd) {
  AppBuilder builder(RunKey{});
  Module first = named("a");
  first.settings = {{"v", 1}};
  builder.register_module(first).register_module(named("b")).register_module(named("c"));
  Module again = named("a");
  again.settings = {{"v", 2}};
  builder.register_module(again);
  ASSERT_EQ(builder.modules().size(), 3u);
  EXPECT_EQ(builder.modules()[0].name, "b");
  EXPECT_EQ(builder.modules()[1].name, "c");
  EXPECT_EQ(builder.modules()[2].name, "a");
  EXPECT_EQ(builder.modules()[2].settings["v"], 2);
}

// Each with_defaults call makes a new builder with its own random run key, so two builders' keys
// must differ.
TEST(AppBuilder, WithDefaultsDrawsAFreshKeyEachRun) {
  RunKey a = AppBuilder::with_defaults().run_key();
  RunKey b = AppBuilder::with_defaults().run_key();
  EXPECT_NE(a, b);  // 2^-128 to collide
}

// The result starts as an error, so a run_with that never assigns it shows "not run" rather than a
// false success.
struct RunOutcome {
  Result<int> result = Error{"not run"};
  std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
};

// Runs an app whose setup hook is `hook` on the fake backend.
RunOutcome run_with(SetupHook hook, std::vector<Module> modules = {},
                    std::function<void(FakeLog&)> prepare = nullptr) {
  // prepare runs before the backend is made, so flags such as fail_init or fail_create are already
  // set when run_app starts.
  RunOutcome out;
  if (prepare) prepare(*out.log);
  AppBuilder builder(RunKey{});
  for (auto& m : modules) builder.register_module(std::move(m));
  builder.set_setup_hook(std::move(hook));
  // run_app is called on an rvalue builder, so the builder is spent after this line; its result,
  // exit code or error, becomes the outcome.
  out.result = std::move(builder).run_app(testing::one_window_context(), std::make_unique<FakeBackend>(out.log));
  return out;
}

// The module's start runs first and still sees no window. The hook then ends the loop with
// exit(7), which comes back as run_app's value. The fake sees one ready call, and the first scheme
// registered is "appshell".
TEST(RunApp, RegistersTheAppSchemeStartsModulesThenCallsTheSetupHookOnceOnTheLoop) {
  std::vector<std::string> order;
  Module m = named("probe");
  m.start = [&](App& app) {
    EXPECT_TRUE(app.windows().empty());
    order.push_back("start");
  };
  auto out = run_with(
      [&](App& app) -> Result<void> {
        order.push_back("setup");
        app.exit(7);
        return {};
      },
      {m});
  ASSERT_TRUE(out.result.ok()) << out.result.error();
  EXPECT_EQ(out.result.value(), 7);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "setup"}));
  EXPECT_EQ(out.log->ready_calls, 1);
  ASSERT_FALSE(out.log->schemes.empty());
  EXPECT_EQ(out.log->schemes[0], "appshell");
}

// The hook calls the first recorded scheme handler directly with a GET for /lobby, and the
// responder copies the reply into got. With nothing bundled, serving answers 500 and names the
// path after the host.
TEST(RunApp, TheAppSchemeAnswersThroughServing) {
  auto log = std::make_shared<FakeLog>();
  HttpResponse got;
  AppBuilder builder(RunKey{});
  builder.set_setup_hook([&](App& app) -> Result<void> {
    EXPECT_EQ(log->schemes.at(0), "appshell");
    // The bundle is empty, so serving answers its miss, naming the requested path.
    SchemeRequest request{"appshell://localhost/lobby", "GET", {}, {}, nullptr};
    log->scheme_handlers.at(0)(std::move(request), SchemeResponder([&](HttpResponse r) { got = std::move(r); }),
                               nullptr);
    app.exit(0);
    return {};
  });
  ASSERT_TRUE(std::move(builder).run_app(testing::one_window_context(), std::make_unique<FakeBackend>(log)).ok());
  EXPECT_EQ(got.status, 500);
  EXPECT_EQ(std::string(got.body.begin(), got.body.end()), "asset not found: lobby");
}

// An error from the hook is returned unchanged as run_app's error.
TEST(RunApp, ASetupHookFailureEndsRunAppWithItsError) {
  auto out = run_with([](App&) -> Result<void> { return Error{"hook failed"}; });
  ASSERT_FALSE(out.result.ok());
  EXPECT_EQ(out.result.error(), "hook failed");
}

// The backend's init fails, so run_app fails with "no display"; a null hook is passed because the
// test expects the error to come from init alone.
TEST(RunApp, NoDisplayIsAnError) {
  auto out = run_with(nullptr, {}, [](FakeLog& log) { log.fail_init = true; });
  ASSERT_FALSE(out.result.ok());
  EXPECT_EQ(out.result.error(), "no display");
}

// A page bridge that records what the core asks of it.
struct RecordingLink final : PageLink {
  // Returns one script naming both labels, so a test can see which window and web view the core
  // asked about.
  std::vector<std::string> startup_scripts(std::string_view window_label,
                                           std::string_view webview_label) const override {
    return {"bridge of " + std::string(window_label) + "/" + std::string(webview_label)};
  }
  // Flattens each event into one string of name, payload JSON and target JSON, so a whole delivery
  // compares as a single string.
  void deliver_event(std::string_view event, const nlohmann::json& payload, const EventTarget& target) override {
    events.push_back(std::string(event) + " " + payload.dump() + " " + event_target_json(target).dump());
  }
  // Records every id reported gone, whether or not it belongs to a known view.
  void document_gone(ViewId view) override { gone.push_back(view); }

  std::vector<std::string> events;
  std::vector<ViewId> gone;
};

// Inside install, the scheme list must already be exactly {"appshell"}, so the bridge is installed
// after the app scheme. The recorded order also places it before module start and the setup hook.
TEST(RunApp, InstallsThePageBridgeAfterTheAppSchemeAndCallsItsLink) {
  auto log = std::make_shared<FakeLog>();
  std::vector<std::string> order, names;
  RecordingLink* link = nullptr;
  PageBridgeInstaller installer;
  installer.modules = {named("resources"), named("event")};
  installer.install = [&](App&) -> std::unique_ptr<PageLink> {
    EXPECT_EQ(log->schemes, std::vector<std::string>{"appshell"});
    order.push_back("install");
    auto made = std::make_unique<RecordingLink>();
    // The raw pointer is kept so the test can inspect the link after ownership passes to the app;
    // it stays valid while the app lives.
    link = made.get();
    return made;
  };
  Module probe = named("probe");
  probe.start = [&](App&) { order.push_back("start"); };
  AppBuilder builder(RunKey{});
  builder.register_module(probe).set_page_bridge(std::move(installer));
  builder.set_setup_hook([&](App& app) -> Result<void> {
    order.push_back("setup");
    for (const Module& m : app.modules()) names.push_back(m.name);
    EXPECT_EQ(app.page_link(), link);
    // A default entry gives the label "main" to both the window and its web view, as the startup
    // script "bridge of main/main" shows.
    auto wb = window_builder_from_entry(context::WindowEntry{});
    auto window = app.build_window(*wb);
    if (!window) return Error{window.error()};
    const NativeWebview* native = (*window)->webview()->native();
    EXPECT_EQ(log->windows.at(0).webview.startup_scripts.at(0), "bridge of main/main");
    // An AnyLabel "main" emit goes through the link's deliver_event with payload 1, as the final
    // expectation on link->events checks.
    app.emit_event_to(EventTarget{EventTarget::Kind::AnyLabel, "main"}, "ping", 1);
    // What the backend reports of any web view's documents reaches the link.
    log->host->document_gone(native->id());
    // 12345 is no view of this app, yet it still reaches the link, so the core forwards gone
    // documents without filtering by known views.
    log->host->document_gone(12345);
    EXPECT_EQ(link->gone, (std::vector<ViewId>{native->id(), 12345}));
    app.exit(0);
    return {};
  });
  auto result = std::move(builder).run_app(testing::one_window_context(), std::make_unique<FakeBackend>(log));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(order, (std::vector<std::string>{"install", "start", "setup"}));
  // The bridge's built-ins go among the core's: page scripts in their order, then by name.
  EXPECT_EQ(names, (std::vector<std::string>{"probe", "path", "event", "window", "webview", "app", "image", "menu",
                                             "resources", "tray"}));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->events, std::vector<std::string>{R"(ping 1 {"kind":"AnyLabel","label":"main"})"});
}

TEST(RunApp, WindowNoticesReachListenersAndLastCloseExits) {
  int exits = 0;
  std::vector<std::string> notices;
  std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
  AppBuilder builder(RunKey{});
  // The raw pointer is taken before the backend moves into run_app, so the posted job can still
  // reach its host. It is only valid while run_app is running.
  FakeBackend* backend_raw = nullptr;
  auto backend = std::make_unique<FakeBackend>(log);
  backend_raw = backend.get();
  builder.set_setup_hook([&](App& app) -> Result<void> {
    app.on_exit([&] { ++exits; });
    app.on_window_event([&](Window& w, const WindowEvent& e) {
      if (std::holds_alternative<WindowMoved>(e)) notices.push_back(w.label() + " moved");
      if (std::holds_alternative<WindowCloseRequested>(e)) notices.push_back(w.label() + " close");
      if (std::holds_alternative<WindowDestroyed>(e)) notices.push_back(w.label() + " gone");
    });
    auto wb = window_builder_from_entry(context::WindowEntry{});
    if (!wb) return Error{wb.error()};
    if (auto w = app.build_window(*wb); !w) return Error{w.error()};
    // What the toolkit would report, later on the loop.
    app.post_to_main([&app, log, backend_raw] {
      log->callbacks[0].moved({5, 6});
      log->callbacks[0].close_requested();
      log->callbacks[0].destroyed();
      EXPECT_EQ(app.window("main"), nullptr);
      backend_raw->host_->last_window_closed();
    });
    return {};
  });
  auto result = std::move(builder).run_app(testing::one_window_context(), std::move(backend));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), 0);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(notices, (std::vector<std::string>{"main moved", "main close", "main gone"}));
}

// With creation failing, build_window errors and the app keeps no window. The loop still runs
// posted jobs, so the job's exit(3) becomes the result.
TEST(RunApp, ABuildFailureLeavesNoWindowAndTheLoopRunning) {
  bool ran_after = false;
  auto out = run_with(
      [&](App& app) -> Result<void> {
        auto wb = window_builder_from_entry(context::WindowEntry{});
        EXPECT_FALSE(app.build_window(*wb).ok());
        EXPECT_TRUE(app.windows().empty());
        app.post_to_main([&] {
          ran_after = true;
          app.exit(3);
        });
        return {};
      },
      {}, [](FakeLog& log) { log.fail_create = true; });
  ASSERT_TRUE(out.result.ok());
  EXPECT_EQ(out.result.value(), 3);
  EXPECT_TRUE(ran_after);
}

// Both builds use the same default entry and therefore the label "main", so the second must fail.
// The run's own result is not checked here.
TEST(RunApp, TwoWindowsMayNotShareALabel) {
  run_with([](App& app) -> Result<void> {
    auto wb = window_builder_from_entry(context::WindowEntry{});
    EXPECT_TRUE(app.build_window(*wb).ok());
    auto second = app.build_window(*wb);
    EXPECT_FALSE(second.ok());
    app.exit(0);
    return {};
  });
}

TEST(RunApp, WindowQueriesFromATaskRunOnTheMainThreadAndEventsReachNativeListeners) {
  std::atomic<bool> queried_on_main{false};
  nlohmann::json received;
  run_with([&](App& app) -> Result<void> {
    auto wb = window_builder_from_entry(context::WindowEntry{});
    auto window = app.build_window(*wb);
    if (!window) return Error{window.error()};
    app.listen_event("redirect_uri", [&](const nlohmann::json& payload) { received = payload; });
    auto main_thread = std::this_thread::get_id();
    // The window handle is copied into the task, so the task can use it after the hook returns.
    // The task runs off the main thread: inner_size and run_on_main must reach the loop's thread
    // and come back with answers. The test expects a width of 800 and the check to report the main
    // thread.
    app.spawn_task([&app, w = *window, main_thread, &queried_on_main] {
      auto size = w->inner_size();
      auto main_check = app.run_on_main([&] { return std::this_thread::get_id() == main_thread; });
      queried_on_main = size.ok() && size->width == 800 && main_check.ok() && *main_check;
      // An emit from the task reaches the listener registered above, with the string as its JSON
      // payload.
      app.emit_event("redirect_uri", "http://localhost:8042/cb?code=1");
      app.exit(0);
    });
    return {};
  });
  EXPECT_TRUE(queried_on_main.load());
  EXPECT_EQ(received, "http://localhost:8042/cb?code=1");
}

// The third build reuses the default label "main" and fails, so created lists only the two that
// succeeded, each once. Of the two exits from the task, the first code, 4, wins, and on_exit runs
// once, on the main thread.
TEST(RunApp, EachLabelledWindowIsReportedOnceAndAnExitFromATaskFiresTheExitEventOnceOnTheMainThread) {
  std::vector<std::string> created;
  std::vector<bool> exits_on_main;
  Module m = named("probe");
  m.start = [&](App& app) {
    app.on_window_created([&](Window& w) { created.push_back(w.label()); });
    app.on_exit([&] { exits_on_main.push_back(app.on_main_thread()); });
  };
  auto out = run_with(
      [&](App& app) -> Result<void> {
        for (const char* label : {"main", "second"}) {
          context::WindowEntry entry;
          entry.label = label;
          if (auto w = app.build_window(*window_builder_from_entry(entry)); !w) return Error{w.error()};
        }
        EXPECT_FALSE(app.build_window(*window_builder_from_entry(context::WindowEntry{})).ok());
        // As the process module's exit does, from another thread, twice.
        app.spawn_task([&app] {
          app.exit(4);
          app.exit(5);
        });
        return {};
      },
      {m});
  ASSERT_TRUE(out.result.ok());
  EXPECT_EQ(out.result.value(), 4);
  EXPECT_EQ(created, (std::vector<std::string>{"main", "second"}));
  EXPECT_EQ(exits_on_main, std::vector<bool>{true});
}

// After run has returned, run_on_main from another thread comes back with an error instead of
// waiting for a loop that no longer runs.
TEST(App, RunOnMainAfterTheLoopEndedIsAnErrorNotAHang) {
  auto log = std::make_shared<FakeLog>();
  App app(testing::one_window_context(), RunKey{}, {}, {}, std::make_unique<FakeBackend>(log));
  auto code = app.run([](App& a) -> Result<void> {
    a.exit(0);
    return {};
  });
  ASSERT_TRUE(code.ok());
  Result<int> late = Error{"not run"};
  std::thread([&] { late = app.run_on_main([] { return 1; }); }).join();
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error(), "the main thread no longer runs jobs");
}

TEST(App, TasksRunOnItsRuntimeAndALateOneFindsTheMainThreadGone) {
  auto log = std::make_shared<FakeLog>();
  App app(testing::one_window_context(), RunKey{}, {}, {}, std::make_unique<FakeBackend>(log));
  // The runtime must offer at least two workers. A task spawned after the loop ended still runs,
  // on a thread other than the test's, and gets the same error. The 5 second wait keeps a hang
  // from stalling the test.
  EXPECT_GE(app.task_runtime().worker_count(), 2u);
  ASSERT_TRUE(app.run([](App& a) -> Result<void> {
                   a.exit(0);
                   return {};
                 }).ok());
  std::promise<std::pair<std::thread::id, Result<int>>> seen;
  auto late = seen.get_future();
  app.spawn_task([&] { seen.set_value({std::this_thread::get_id(), app.run_on_main([] { return 1; })}); });
  ASSERT_EQ(late.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  auto [where, answer] = late.get();
  EXPECT_NE(where, std::this_thread::get_id());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "the main thread no longer runs jobs");
}

TEST(App, ShellCommandsAreFoundByTheirExactName) {
  auto log = std::make_shared<FakeLog>();
  int ran = 0;
  CommandTable commands;
  // RunOn::Inline with a handler that resolves 8042; run_command must call it once and pass the
  // value to the CallHandle as JSON.
  commands["start_server"] = {RunOn::Inline, [&](Invocation inv) {
    ++ran;
    inv.call.resolve(8042);
  }};
  App app(testing::one_window_context(), RunKey{}, {}, std::move(commands), std::make_unique<FakeBackend>(log));
  std::vector<CallOutcome> outcomes;
  const Command* found = app.find_shell_command("start_server");
  ASSERT_NE(found, nullptr);
  Invocation inv;
  inv.command = "start_server";
  inv.call = CallHandle([&](CallOutcome o) { outcomes.push_back(std::move(o)); });
  run_command(app, *found, std::move(inv));
  // Lookup is exact, so a change of case or a trailing space finds nothing.
  EXPECT_EQ(app.find_shell_command("Start_server"), nullptr);
  EXPECT_EQ(app.find_shell_command("start_server "), nullptr);
  EXPECT_EQ(ran, 1);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(std::get<nlohmann::json>(outcomes[0].value), 8042);
}

}  // namespace
}  // namespace appshell::windowshell
