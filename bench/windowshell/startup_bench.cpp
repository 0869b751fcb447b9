// Time from process start to the main page's DOMContentLoaded: the shell against a
// bare WebKitGTK program that loads the same page from a custom scheme. Both are
// launched alternately in one run (so they share the machine's state and the X
// server), each with a HOME of its own; the counters are the medians in
// milliseconds and their ratio (target: ratio <= 1.10). Run it as
//   xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bench-windowshell-startup_bench
// (-noreset: a server that resets when its last client leaves refuses the next one
// for a moment).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts `argv`, waits for its "dcl" line, answers the milliseconds it took.
double launch_ms(std::vector<std::string> argv, const std::string& home) {
  std::filesystem::create_directories(home);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_DATA_HOME=")) env_text.push_back(entry);
  }
  env_text.push_back("HOME=" + home);
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) std::abort();
  close(pipe_fds[1]);
  char buffer[64];
  ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
  auto end = std::chrono::steady_clock::now();
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (n < 3 || std::string(buffer, 3) != "dcl") {
    std::fprintf(stderr, "%s did not report DOMContentLoaded\n", args[0]);
    std::abort();
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_StartupToDomContentLoaded(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  std::string home = std::filesystem::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
  std::vector<double> shell, bare;
  for (auto _ : state) {
    // One warm-up launch each, not counted: the first start fills the page cache.
    launch_ms({APPSHELL_STARTUP_SHELL}, home + "/shell");
    launch_ms({APPSHELL_STARTUP_BARE, APPSHELL_FRONTEND_DIR}, home + "/bare");
    for (int i = 0; i < rounds; ++i) {
      shell.push_back(launch_ms({APPSHELL_STARTUP_SHELL}, home + "/shell"));
      bare.push_back(launch_ms({APPSHELL_STARTUP_BARE, APPSHELL_FRONTEND_DIR}, home + "/bare"));
    }
  }
  std::filesystem::remove_all(home);
  double s = median(shell), b = median(bare);
  state.counters["shell_median_ms"] = s;
  state.counters["bare_median_ms"] = b;
  state.counters["ratio"] = s / b;
}

BENCHMARK(BM_StartupToDomContentLoaded)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
