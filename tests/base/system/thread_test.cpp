// Threads that must start: the function runs with its arguments, and when the
// system gives no thread the process ends with the one failure text.
#include "base/system/thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace appshell {
namespace {

TEST(StartThreadOrAbort, RunsTheFunctionWithItsArguments) {
  std::size_t seen = 0;
  start_thread_or_abort([&](std::size_t base, const std::string& text) { seen = base + text.size(); }, 40,
                        std::string("ab"))
      .join();
  EXPECT_EQ(seen, 42u);
}

// Caps the address space just above what the process maps now, so a new
// thread's stack cannot be mapped.
void leave_no_room_for_a_thread_stack() {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (1 << 20);
  const rlimit cap{limit, limit};
  ::setrlimit(RLIMIT_AS, &cap);
}

TEST(StartThreadOrAbortDeathTest, NoThreadEndsTheProcessWithTheOsErrorText) {
  EXPECT_DEATH(
      {
        leave_no_room_for_a_thread_stack();
        start_thread_or_abort([] {}).join();
      },
      "failed to spawn thread: Resource temporarily unavailable \\(os error 11\\)");
}

}  // namespace
}  // namespace appshell
