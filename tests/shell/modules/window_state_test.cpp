// The window-state module on windows and monitors of the fake backend: loading,
// adoption and restore, the notices, the exit save and the commands.
#include "shell/modules/window_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "shell/modules/window_state_file.h"
#include "tests/shell/modules/module_test_call.h"
#include "tests/windowshell/fake_backend.h"

namespace appshell::shell {

// Lets gtest print a WindowRecord in failure messages by writing it as a one-entry table labelled
// "record", so a mismatch shows all ten fields by name.
void PrintTo(const WindowRecord& r, std::ostream* out) {
  *out << write_window_records({{"record", r}});
}

namespace {

namespace fs = std::filesystem;
using windowshell::App;
using windowshell::Monitor;
using windowshell::Window;
using windowshell::testing::FakeBackend;
using windowshell::testing::FakeLog;
using windowshell::testing::FakeWindow;

// Set as the config's bundle id in run(); it names the folder under XDG_DATA_HOME where file()
// expects the state file.
constexpr const char* kBundle = "com.harrowfield.velm-app";
// The default single monitor. Restore cases place windows fully outside it, or with only one
// corner inside it, to test the corner check.
const Monitor kScreen{"screen", {0, 0}, {1920, 1080}, 1};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The monitors, entry scale and failing call must be set on the fixture before run(), because run
// copies them into a new FakeLog for each run.
class WindowStateModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid in the folder name keeps test processes that run at the same time apart, and
    // remove_all clears whatever an earlier run left behind.
    data_ = fs::temp_directory_path() / ("window_state_test." + std::to_string(::getpid()));
    fs::remove_all(data_);
    fs::create_directories(data_);
    ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(data_); }

  // Must agree with the file name that run() passes to make_window_state_module and with the
  // bundle folder set in the config.
  fs::path file() const { return data_ / kBundle / ".window-state.json"; }
  // Plants a state file before a run; on a fresh data_ the bundle folder does not exist yet, so it
  // is created first.
  void write_file(const std::string& text) {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << text;
  }
  // On a parse failure this records a non-fatal failure that shows the file's text and returns an
  // empty table; a following .at("main") then throws, and gtest reports that as a failure.
  WindowRecordTable file_table() {
    Result<WindowRecordTable> table = read_window_records(read_text(file()));
    EXPECT_TRUE(table.ok()) << read_text(file());
    return table ? *table : WindowRecordTable{};
  }

  // One run of the shell: the module registered as the shell does, the main window
  // (1440 by 900) built by the setup hook, then `during` on the loop, then the exit.
  using During = std::function<void(App&, Window&, FakeWindow&)>;
  // Each call is a full app run, and its exit save writes the file. With build_main false no
  // window is built and `during` is never called; with a null `during` the main window is built
  // but nothing runs on it.
  std::shared_ptr<FakeLog> run(During during, bool build_main = true) {
    auto log = std::make_shared<FakeLog>();
    log->monitors = monitors_;
    log->entry_scale = entry_scale_;
    log->failing = fail_on_create_;
    log_ = log;
    windowshell::AppBuilder builder(windowshell::RunKey{});
    builder.register_module(make_window_state_module({kAllStateFlags, ".window-state.json"}));
    // Capturing by reference is enough because run_app finishes inside run(); log is captured by
    // value so that the hook can reach the fake natives.
    builder.set_setup_hook([&, log](App& app) -> Result<void> {
      if (build_main) {
        context::WindowEntry entry;
        entry.width = 1440;
        entry.height = 900;
        auto wb = windowshell::window_builder_from_entry(entry);
        auto window = app.build_window(*wb);
        if (!window) return Error{window.error()};
        // natives.back() is the fake native of the window just built, which is the newest one the
        // backend has made.
        if (during) during(app, **window, *log->natives.back());
      }
      app.exit(0);
      return {};
    });
    context::ApplicationContext context = windowshell::testing::one_window_context();
    context.config.bundleId = kBundle;
    auto result = std::move(builder).run_app(std::move(context), std::make_unique<FakeBackend>(log));
    EXPECT_TRUE(result.ok());
    return log;
  }

  // The toolkit's side of the main window of the current run.
  const windowshell::WindowCallbacks& notices() const { return log_->callbacks.back(); }

  fs::path data_;
  std::shared_ptr<FakeLog> log_;
  std::string fail_on_create_;  // set on each new window before it is adopted
  std::vector<Monitor> monitors_{kScreen};
  // Left empty, the fake backend's own scale is used.
  std::optional<double> entry_scale_;
};

// With a scale of 2, the 1440 by 900 entry is saved as 2880 by 1800, so the record holds physical
// pixels. The position 10, 20 is where the fake puts a new window, as the other tests' records
// show too.
TEST_F(WindowStateModule, FirstStartBuildsTheRecordFromTheLiveWindowInPhysicalPixels) {
  entry_scale_ = 2;
  std::vector<std::string> calls;
  run([&](App&, Window&, FakeWindow& native) { calls = native.calls; });
  // Nothing to apply: the window is only shown and focused.
  EXPECT_EQ(calls, (std::vector<std::string>{"show", "set_focus"}));
  const WindowRecordTable saved = file_table();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.at("main"), (WindowRecord{2880, 1800, 10, 20, 0, 0, false, true, true, false}));
}

// The bad files lack prev_y, wrap the table in an array, end the object with a trailing comma, or
// have text after it. Each is ignored as if there were no file at all, and the exit save
// overwrites it with the live window's record.
TEST_F(WindowStateModule, AMalformedFileIsIgnoredAndReplacedAtExit) {
  const std::string record = R"("width": 500, "height": 400, "x": 300, "y": 200, "prev_x": 0)";
  const std::string bad_files[] = {
      R"({"main": {)" + record + R"(, "maximized": false, "visible": true, "decorated": true, "fullscreen": false}})",
      R"([{"main": [500, 400, 300, 200, 0, 0, false, true, true, false]}])",
      R"({"main": [500, 400, 300, 200, 0, 0, false, true, true, false],})",
      R"({"main": [500, 400, 300, 200, 0, 0, false, true, true, false]} trailing)",
  };
  // Each pass's write_file overwrites the file that the previous run's exit save wrote.
  for (const std::string& bad : bad_files) {
    write_file(bad);
    std::vector<std::string> calls;
    run([&](App&, Window&, FakeWindow& native) { calls = native.calls; });
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "set_focus"})) << bad;
    EXPECT_EQ(file_table(), (WindowRecordTable{{"main", {800, 600, 10, 20, 0, 0, false, true, true, false}}})) << bad;
  }
}

// Adoption applies its steps in the order decorations, position, size, maximize, fullscreen, then
// show and focus. set_position is left out when none of the window's corners is on a monitor: at x
// 2500 the window lies past the 1920-wide screen, but at -500,-400 with 600 by 500 its
// bottom-right corner (100,100) is on it.
TEST_F(WindowStateModule, ARestoreAppliesItsStepsInOrderOnlyWhereACornerIsOnAMonitor) {
  struct Case {
    const char* what;
    WindowRecord saved;
    std::vector<std::string> calls;
    windowshell::PhysicalPosition position;  // where the window ends up
  };
  // The third case restores to prev_x,prev_y (100,120), not to x,y (0,0), before maximizing. The
  // fourth shows that a visible of false drops show and set_focus but never hides the window;
  // set_fullscreen is called even when the flag is false.
  const Case cases[] = {
      {"wholly on a monitor that is gone: position kept, the rest applied",
       {640, 480, 2500, 100, 0, 0, true, true, true, true},
       {"set_decorations", "set_size", "maximize", "set_fullscreen", "show", "set_focus"},
       {10, 20}},
      {"only the bottom-right corner on the monitor", {600, 500, -500, -400, 0, 0, false, true, true, false},
       {"set_decorations", "set_position", "set_size", "set_fullscreen", "show", "set_focus"},
       {-500, -400}},
      {"maximized: back to the position before",
       {800, 600, 0, 0, 100, 120, true, true, true, false},
       {"set_decorations", "set_position", "set_size", "maximize", "set_fullscreen", "show", "set_focus"},
       {100, 120}},
      {"a saved false does not hide the window", {700, 500, 50, 60, 0, 0, false, false, false, false},
       {"set_decorations", "set_position", "set_size", "set_fullscreen"},
       {50, 60}},
  };
  for (const Case& c : cases) {
    write_file(write_window_records({{"main", c.saved}}));
    FakeWindow* seen = nullptr;
    std::vector<std::string> calls;
    windowshell::PhysicalPosition position;
    run([&](App&, Window&, FakeWindow& native) {
      seen = &native;
      calls = native.calls;
      position = native.position;
    });
    // Makes sure `during` ran, which means the main window was really built.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(position, c.position) << c.what;
  }
}

// A record equal to kDefaultWindowRecord is treated as no record at all: nothing is applied, and
// the exit save writes the live window's values.
TEST_F(WindowStateModule, ADefaultRecordCountsAsNone) {
  write_file(write_window_records({{"main", kDefaultWindowRecord}}));
  std::vector<std::string> calls;
  run([&](App&, Window&, FakeWindow& native) { calls = native.calls; });
  EXPECT_EQ(calls, (std::vector<std::string>{"show", "set_focus"}));
  EXPECT_EQ(file_table().at("main"), (WindowRecord{800, 600, 10, 20, 0, 0, false, true, true, false}));
}

// After the user's move to 200,150 and resize to 1000 by 700, the minimize moves the window to
// -32000 and shrinks it; notices that come while the window is minimized are not taken.
// prev_x,prev_y hold 10,20, the place before the user's move.
TEST_F(WindowStateModule, QuittingWhileMinimizedKeepsTheSizeAndPositionFromBefore) {
  run([&](App&, Window&, FakeWindow& native) {
    const windowshell::WindowCallbacks& toolkit = notices();
    native.position = {200, 150};
    toolkit.moved({200, 150});
    native.size = {1000, 700};
    toolkit.resized({1000, 700});
    native.minimized = true;
    native.position = {-32000, -32000};
    toolkit.moved({-32000, -32000});
    native.size = {160, 28};
    toolkit.resized({160, 28});
  });
  EXPECT_EQ(file_table().at("main"), (WindowRecord{1000, 700, 200, 150, 10, 20, false, true, true, false}));
}

// The move to 0,0 while maximized is recorded with the place before it (100,120) as prev, and the
// resize to 1920 by 1050 is dropped, so the record keeps 800 by 600. The next start sets 100,120
// and 800 by 600, then maximizes, and its exit save writes the same record again.
TEST_F(WindowStateModule, AMaximizingMoveKeepsThePlaceBeforeAndTheNextStartMaximizesThere) {
  run([&](App&, Window&, FakeWindow& native) {
    const windowshell::WindowCallbacks& toolkit = notices();
    native.position = {100, 120};
    toolkit.moved({100, 120});
    // Maximizing moves and resizes the window; its resized notices are dropped.
    native.maximized = true;
    native.position = {0, 0};
    toolkit.moved({0, 0});
    native.size = {1920, 1050};
    toolkit.resized({1920, 1050});
  });
  const WindowRecord saved{800, 600, 0, 0, 100, 120, true, true, true, false};
  EXPECT_EQ(file_table().at("main"), saved);

  std::vector<std::string> calls;
  windowshell::PhysicalPosition position;
  windowshell::PhysicalSize size;
  run([&](App&, Window&, FakeWindow& native) {
    calls = native.calls;
    position = native.position;
    size = native.size;
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"set_decorations", "set_position", "set_size", "maximize",
                                             "set_fullscreen", "show", "set_focus"}));
  EXPECT_EQ(position, (windowshell::PhysicalPosition{100, 120}));
  EXPECT_EQ(size, (windowshell::PhysicalSize{800, 600}));
  EXPECT_EQ(file_table().at("main"), saved);
}

// The window is maximized but not resizable, so its resized notice still counts, and the saved
// width is 1200.
TEST_F(WindowStateModule, AResizeWhileMaximizedCountsOnlyForADecoratedResizableWindow) {
  run([&](App&, Window&, FakeWindow& native) {
    native.maximized = true;
    native.resizable = false;
    notices().resized({1200, 900});
    native.maximized = false;  // so that the exit refresh does not drop the size either
    native.size = {1200, 900};
  });
  EXPECT_EQ(file_table().at("main").width, 1200u);
}

// The close request refreshes the record at that moment. The first run shows that an exit save
// which fails writes no file at all. In the second run the full-screen record (1920 by 1080 at
// 0,0) is saved, and the third start sizes the window and then switches it to full screen, with no
// maximize.
TEST_F(WindowStateModule, ACloseRequestRefreshesTheRecordInFullScreenAndTheNextStartSizesThenSwitches) {
  run([&](App&, Window&, FakeWindow& native) {
    native.fullscreen = true;
    native.position = {0, 0};
    native.size = {1920, 1080};
    notices().close_requested();
    // After the close request the window is gone for the save: change it to show
    // that the exit refresh did not read it again.
    native.fullscreen = false;
    native.failing = "is_maximized";
  });
  // The exit save fails on the window's query and writes nothing.
  EXPECT_FALSE(fs::exists(file()));

  run([&](App&, Window&, FakeWindow& native) {
    native.fullscreen = true;
    native.position = {0, 0};
    native.size = {1920, 1080};
    notices().close_requested();
  });
  const WindowRecord saved{1920, 1080, 0, 0, 0, 0, false, true, true, true};
  EXPECT_EQ(file_table().at("main"), saved);
  std::vector<std::string> calls;
  run([&](App&, Window&, FakeWindow& native) { calls = native.calls; });
  EXPECT_EQ(calls, (std::vector<std::string>{"set_decorations", "set_position", "set_size", "set_fullscreen", "show",
                                             "set_focus"}));
}

// A width of 0 read at the exit refresh rejects the whole size (height 500 is not taken either),
// so 800 by 600 stays, while the position 40,50 is taken.
TEST_F(WindowStateModule, ARefreshThatReadsAZeroSideKeepsThePreviousSize) {
  run([&](App&, Window&, FakeWindow& native) {
    native.size = {0, 500};
    native.position = {40, 50};
  });
  EXPECT_EQ(file_table().at("main"), (WindowRecord{800, 600, 40, 50, 0, 0, false, true, true, false}));
}

// A run with no window writes its empty table as "{}". In the next run "other" has no window, yet
// it survives next to the new "main" record.
TEST_F(WindowStateModule, ARecordWithoutAWindowSurvivesAndNoWindowAtAllWritesItsTable) {
  run(nullptr, false);
  EXPECT_EQ(read_text(file()), "{}");
  const WindowRecord other{300, 200, 5, 6, 7, 8, true, false, false, true};
  write_file(write_window_records({{"other", other}}));
  run(nullptr);
  const WindowRecordTable saved = file_table();
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved.at("other"), other);
}

// notify_from_setters makes the fake send moved and resized notices from the restore's own
// setters; those notices must not change the record. A save with flags 0 therefore writes the
// record unchanged, with prev 90,80. A later move by the user makes prev the restored place,
// 300,200.
TEST_F(WindowStateModule, ARestoresOwnMovesAreNotRecorded) {
  const WindowRecord saved{700, 500, 300, 200, 90, 80, false, true, true, false};
  write_file(write_window_records({{"main", saved}}));
  run([&](App& app, Window& window, FakeWindow& native) {
    const windowshell::Module& module = *app.find_module("window-state");
    native.notify_from_setters = true;
    testing::CapturedCall restore;
    restore.run(module, "restore_state", {{"label", "main"}}, &app);
    EXPECT_TRUE(testing::resolved_with(restore.wait(), nullptr));
    EXPECT_EQ(window.outer_position()->x, 300);
    // The table as it is, refreshing nothing: the restore's move left prev_x, prev_y.
    testing::CapturedCall save;
    // Flags 0 select no state to refresh, so the save writes the table that is held in memory as
    // it stands.
    save.run(module, "save_window_state", {{"flags", 0}}, &app);
    EXPECT_TRUE(testing::resolved_with(save.wait(), nullptr));
    EXPECT_EQ(file_table().at("main"), saved);
    // A move of the user's is recorded.
    native.position = {310, 210};
    notices().moved({310, 210});
  });
  EXPECT_EQ(file_table().at("main"), (WindowRecord{700, 500, 310, 210, 300, 200, false, true, true, false}));
}

// set_size fails on the new window, so adoption stops after set_decorations and set_position; the
// run still ends ok, so the failure does not reach the app. Clearing failing lets the exit save
// run.
TEST_F(WindowStateModule, AFailingStepEndsTheRestoreThereAndIsIgnored) {
  write_file(write_window_records({{"main", {700, 500, 300, 200, 0, 0, true, true, true, true}}}));
  // A window shell that fails set_size: adopt stops before maximize; the window's
  // record is kept as it was read.
  fail_on_create_ = "set_size";
  std::vector<std::string> calls;
  run([&](App&, Window&, FakeWindow& native) {
    calls = native.calls;
    native.failing.clear();
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"set_decorations", "set_position"}));
}

// A flags value above 63 fails the state-flags check, while -1 already fails the unsigned 32-bit
// integer check. An unknown label and a missing label are rejected, and a restore with flags 0
// resolves; none of these writes the file.
TEST_F(WindowStateModule, TheCommandsAndTheirErrors) {
  run([&](App& app, Window&, FakeWindow& native) {
    const windowshell::Module& module = *app.find_module("window-state");
    struct Case {
      const char* command;
      nlohmann::json args;
      std::optional<std::string> error;  // none: resolves
    };
    const Case cases[] = {
        {"save_window_state", {{"flags", 64}},
         "invalid argument `flags` of command `save_window_state`: expected state flags from 0 to 63"},
        {"save_window_state", {{"flags", -1}},
         "invalid argument `flags` of command `save_window_state`: expected an integer from 0 to 4294967295"},
        {"restore_state", {{"label", "main"}, {"flags", 100}},
         "invalid argument `flags` of command `restore_state`: expected state flags from 0 to 63"},
        {"restore_state", {{"label", "nowhere"}}, "window not found"},
        {"restore_state", nlohmann::json::object(), "missing argument `label` of command `restore_state`"},
        {"restore_state", {{"label", "main"}, {"flags", 0}}, std::nullopt},
    };
    for (const Case& c : cases) {
      testing::CapturedCall call;
      call.run(module, c.command, c.args, &app);
      auto outcome = call.wait();
      if (c.error) {
        EXPECT_EQ(testing::rejection_text(outcome), *c.error) << c.command << " " << c.args.dump();
      } else {
        EXPECT_TRUE(testing::resolved_with(outcome, nullptr)) << c.command << " " << c.args.dump();
      }
    }
    EXPECT_FALSE(fs::exists(file()));
    testing::CapturedCall name;
    // filename answers at once (Inline), but save_window_state is run on the main thread.
    EXPECT_EQ(name.run(module, "filename", nlohmann::json::object(), &app), windowshell::RunOn::Inline);
    EXPECT_TRUE(testing::resolved_with(name.wait(), ".window-state.json"));

    // Only the size: the position moved since is not taken.
    native.position = {111, 222};
    native.size = {640, 480};
    testing::CapturedCall save;
    EXPECT_EQ(save.run(module, "save_window_state", {{"flags", 1}}, &app), windowshell::RunOn::MainThread);
    EXPECT_TRUE(testing::resolved_with(save.wait(), nullptr));
    EXPECT_EQ(file_table().at("main"), (WindowRecord{640, 480, 10, 20, 0, 0, false, true, true, false}));
    // A failing save is the command's error.
    native.failing = "inner_size";
    testing::CapturedCall failed;
    // Without a flags argument the save reads inner_size, and the fake's failure comes back as the
    // command's rejection text.
    failed.run(module, "save_window_state", nlohmann::json::object(), &app);
    EXPECT_EQ(testing::rejection_text(failed.wait()), "inner_size failed");
    native.failing.clear();
  });
}

}  // namespace
}  // namespace appshell::shell
