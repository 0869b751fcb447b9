/*
 * Serves the probe paths that look at the run itself, and waits for runs this process restarted.
 * case_args is filled by add_case_arg from the flags, read by /case-args and guarded by one mutex.
 * Restarted runs are found by scanning /proc for children whose executable link matches this
 * process's own. wait_for_restarted_runs polls each of them until a shared deadline and folds
 * their exit codes into the one it returns.
 */
#include "tests/e2e/run_probe.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace appshell::e2e {

namespace {

using nlohmann::json;

// Guards case_args, which add_case_arg writes and the /case-args handler reads.
std::mutex case_args_mutex;
std::map<std::string, std::string> case_args;

HttpResponse answer(int status, const json& body) {
  std::string text = body.dump();
  return {status,
          {{"Content-Type", "application/json"}, {"Access-Control-Allow-Origin", "*"}},
          std::vector<std::uint8_t>(text.begin(), text.end())};
}

// Gives an empty string when the exe link cannot be read, for example after the process has ended.
std::string exe_of(const std::string& pid) {
  std::error_code error;
  std::filesystem::path target = std::filesystem::read_symlink("/proc/" + pid + "/exe", error);
  return error ? std::string() : target.string();
}

// The parent's pid from /proc/PID/stat: the fourth field, after the name in parentheses.
// -1 when the process is gone: one that ends between the open and the read fails the
// read with ESRCH, which the stream throws.
pid_t parent_of(const std::string& pid) {
  std::string stat;
  try {
    std::ifstream in("/proc/" + pid + "/stat");
    stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return -1;
  }
  // The name in parentheses may itself hold ')' or spaces, so parsing starts after the last ')'.
  // The state letter and then the parent pid follow, so "42 (a b) S 17 ..." gives 17.
  auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  char state = 0;
  int ppid = -1;
  if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) return -1;
  return ppid;
}

// Children of this process that run this process's program.
std::vector<pid_t> restarted_children() {
  std::vector<pid_t> out;
  const std::string own = exe_of("self");
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Only the numeric entries of /proc are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (parent_of(name) == getpid() && exe_of(name) == own) out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

}  // namespace

// Splits at the first '=', so "a=b=c" stores a -> "b=c"; a repeated name keeps its last value.
bool add_case_arg(const std::string& flag_value) {
  auto eq = flag_value.find('=');
  if (eq == std::string::npos) return false;
  std::lock_guard lock(case_args_mutex);
  case_args[flag_value.substr(0, eq)] = flag_value.substr(eq + 1);
  return true;
}

bool answer_run_probe(windowshell::App& app, const std::string& path, const windowshell::SchemeRequest& request,
                      windowshell::SchemeResponder& responder) {
  // Lists the grant keys in the permission table's iteration order.
  if (path == "/granted") {
    json keys = json::array();
    for (const auto& [key, grants] : app.context().permissionTable.grants) keys.push_back(key);
    responder.respond(answer(200, keys));
    return true;
  }
  if (path == "/case-args") {
    std::lock_guard lock(case_args_mutex);
    responder.respond(answer(200, json(case_args)));
    return true;
  }
  if (path == "/restarted") {
    const std::string parent = exe_of(std::to_string(getppid()));
    // True only when the parent's executable resolves and equals this process's own.
    responder.respond(answer(200, json(!parent.empty() && parent == exe_of("self"))));
    return true;
  }
  if (path == "/print") {
    std::string line(request.body.begin(), request.body.end());
    // stdout is flushed right away, so the line shows even if the run ends abruptly.
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    responder.respond(answer(200, json(nullptr)));
    return true;
  }
  return false;
}

// One deadline covers all children, so later ones get only the time that is left. A child still
// running at the deadline is killed and reaped, and a zero code then becomes 2. A waitpid error
// skips that child. A death by signal counts as 128 plus the signal, so SIGKILL gives 137. A
// non-zero own_code is kept; otherwise the first non-zero child code wins.
int wait_for_restarted_runs(int own_code, int limit_seconds) {
  int code = own_code;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  for (pid_t child : restarted_children()) {
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done == 0) {
      std::fprintf(stderr, "shell-probe: the restarted run %d did not end within %d s\n", child, limit_seconds);
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      if (code == 0) code = 2;
      continue;
    }
    if (done < 0) continue;
    const int child_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (code == 0 && child_code != 0) code = child_code;
  }
  return code;
}

}  // namespace appshell::e2e
