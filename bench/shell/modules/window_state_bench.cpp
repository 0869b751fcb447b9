// The window-state module's costs: loading a 1,000-record file at start, the whole
// exit save of it (refresh, write, fsync, rename), and one moved notice on the main
// thread. Each beside its bare counterpart: parsing the same text into a JSON tree,
// writing the same bytes with fsync and rename, one locked map lookup.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "shell/modules/window_state.h"
#include "shell/modules/window_state_file.h"
#include "tests/windowshell/fake_backend.h"

#include "bench/allocation_count.h"

namespace {

namespace fs = std::filesystem;
using namespace appshell;
using namespace appshell::shell;

// Created once per process; it also sets XDG_DATA_HOME to this folder, which is why Shell's
// constructor calls it before it asks for a path.
const fs::path& folder() {
  static const fs::path made = [] {
    fs::path dir = fs::temp_directory_path() / ("window_state_bench." + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    return dir;
  }();
  return made;
}

// 999 generated records plus "main" make the 1000 that BM_LoadThousandRecords checks; the third
// and fourth values grow with i, for example 30 and -15 when i is 3.
WindowRecordTable thousand() {
  WindowRecordTable table;
  for (int i = 0; i < 999; ++i) {
    table["window-" + std::to_string(i)] = {1440, 900, 10 * i, -5 * i, i, -i, i % 2 == 0, true, true, i % 7 == 0};
  }
  // BM_BareLockedLookup looks this key up.
  table["main"] = {1440, 900, 100, 80, 0, 0, false, true, true, false};
  return table;
}

// Written once and reused; the write's result is ignored, so a failed write shows up later as the
// record-count check failing.
fs::path file_of_thousand() {
  static const fs::path path = [] {
    fs::path p = folder() / "thousand.json";
    (void)replace_file_atomically(p, write_window_records(thousand()));
    return p;
  }();
  return path;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_LoadThousandRecords(benchmark::State& state) {
  const fs::path path = file_of_thousand();
  std::size_t records = 0;
  for (auto _ : state) {
    WindowRecordTable table = load_window_records(path);
    records = table.size();
    benchmark::DoNotOptimize(table);
  }
  // records holds the last iteration's size, checked after the timed loop.
  if (records != 1000) state.SkipWithError("the file did not load");
}

void BM_BareParseThousandRecords(benchmark::State& state) {
  const fs::path path = file_of_thousand();
  for (auto _ : state) {
    // The file is read inside the loop, as load_window_records takes a path, so both sides pay for
    // reading it.
    nlohmann::json tree = nlohmann::json::parse(read_text(path));
    benchmark::DoNotOptimize(tree);
  }
}

// An app on the fake backend with its main window adopted, as at the exit event.
struct Shell {
  std::shared_ptr<windowshell::testing::FakeLog> log = std::make_shared<windowshell::testing::FakeLog>();
  windowshell::App app{[] {
                         context::ApplicationContext context = windowshell::testing::one_window_context();
                         context.config.bundleId = "com.harrowfield.velm-app";
                         return context;
                       }(),
                       windowshell::RunKey{}, {}, {}, std::make_unique<windowshell::testing::FakeBackend>(log)};
  // Members are built in declaration order, so the app exists before the constructor asks states
  // for its path.
  WindowStates states{kAllStateFlags, ".window-state.json"};
  std::shared_ptr<windowshell::Window> main;

  Shell() {
    folder();
    (void)replace_file_atomically(*states.path_for(app), write_window_records(thousand()));
    states.load(states.path_for(app));
    main = *app.build_window(*windowshell::window_builder_from_entry(context::WindowEntry{}));
    states.adopt(app, *main);
  }
};

// The Shell is built outside the loop, so each iteration times only a full save of the table.
void BM_ExitSaveThousandRecords(benchmark::State& state) {
  Shell shell;
  for (auto _ : state) {
    Result<void> saved = shell.states.save(shell.app, kAllStateFlags);
    if (!saved) state.SkipWithError(saved.error().c_str());
  }
}

void BM_BareWriteFsyncRename(benchmark::State& state) {
  const std::string text = write_window_records(thousand());
  const fs::path path = folder() / "bare.json";
  for (auto _ : state) {
    // Writes to a side file and renames it over bare.json, the same sequence the header describes
    // for the module's save.
    std::FILE* out = std::fopen((folder() / "bare.json.new").c_str(), "w");
    std::fwrite(text.data(), 1, text.size(), out);
    // fflush moves the buffered bytes into the kernel first, since fsync only covers what the
    // kernel already holds.
    std::fflush(out);
    ::fsync(::fileno(out));
    std::fclose(out);
    std::rename((folder() / "bare.json.new").c_str(), path.c_str());
  }
}

void BM_MovedNotice(benchmark::State& state) {
  Shell shell;
  std::int32_t x = 0;
  const long before = appshell::bench::allocations.load();
  for (auto _ : state) {
    // ++x & 1023 cycles through 0 to 1023, so each notice carries a new position.
    shell.states.note(*shell.main, windowshell::WindowMoved{{++x & 1023, 40}});
  }
  // The global allocation count, taken before and after the loop, gives the average allocations
  // per notice.
  state.counters["allocations_per_notice"] =
      static_cast<double>(appshell::bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_BareLockedLookup(benchmark::State& state) {
  std::mutex mutex;
  WindowRecordTable table = thousand();
  std::int32_t x = 0;
  for (auto _ : state) {
    // One lock and one lookup per iteration, matching a single notice's bookkeeping.
    std::lock_guard lock(mutex);
    table.find(std::string_view("main"))->second.x = ++x;
  }
}

BENCHMARK(BM_LoadThousandRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareParseThousandRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExitSaveThousandRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWriteFsyncRename)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovedNotice);
BENCHMARK(BM_BareLockedLookup);

}  // namespace
