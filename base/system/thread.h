#pragma once
// Starting a thread the shell cannot do without: when the system gives no thread,
// the process ends with one text on stderr.
#include <system_error>
#include <thread>
#include <utility>

namespace appshell {

// Writes "failed to spawn thread: <os error text>" to stderr and aborts.
[[noreturn]] void abort_on_thread_failure(const std::system_error& error);

// std::thread(fn, args...), or the end of the process when it cannot be created.
template <typename Fn, typename... Args>
std::thread start_thread_or_abort(Fn&& fn, Args&&... args) {
  try {
    return std::thread(std::forward<Fn>(fn), std::forward<Args>(args)...);
  } catch (const std::system_error& error) {
    abort_on_thread_failure(error);
  }
}

}  // namespace appshell
