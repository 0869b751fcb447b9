#include "windowshell/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "base/system/thread.h"
#include "windowshell/app.h"

namespace appshell::windowshell {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<App*> g_app{nullptr};
std::atomic<int> g_received{0};
int g_wake_fd = -1;  // the write end of the watcher's pipe

// Only async-signal-safe calls: the first signal wakes the watcher through the pipe;
// a later one takes back the handler and is raised again, so it ends the process
// with the default action as soon as this handler returns.
void on_stop_signal(int signo) {
  const int saved_errno = errno;
  if (g_received.fetch_add(1) > 0) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signo, &fallback, nullptr);
    ::raise(signo);
  } else {
    const unsigned char byte = static_cast<unsigned char>(signo);
    (void)!::write(g_wake_fd, &byte, 1);
  }
  errno = saved_errno;
}

// App::exit posts to the main loop and takes locks: not for a signal handler, so a
// thread of its own does it.
void watch(int read_fd) {
  for (;;) {
    unsigned char signo = 0;
    const ssize_t n = ::read(read_fd, &signo, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if (App* app = g_app.load()) app->exit(128 + signo);
  }
}

void install() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;  // the signals keep their default action
  g_wake_fd = fds[1];
  start_thread_or_abort(watch, fds[0]).detach();
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (int signo : kStopSignals) sigaddset(&action.sa_mask, signo);
  action.sa_flags = SA_RESTART;
  for (int signo : kStopSignals) ::sigaction(signo, &action, nullptr);
}

}  // namespace

void exit_on_stop_signals(App& app) {
  g_app.store(&app);
  static std::once_flag installed;
  std::call_once(installed, install);
}

}  // namespace appshell::windowshell
