/*
 * Checks that TaskRuntime runs spawned tasks on its own worker threads, runs several of them at
 * once, and accepts a spawn made from inside a task, and that default_task_workers stays between
 * two and four.
 */
#include "windowshell/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>

namespace appshell::windowshell {
namespace {

using namespace std::chrono_literals;

TEST(TaskRuntime, RunsEveryTaskOffTheCallingThread) {
  std::atomic<int> ran{0};
  std::atomic<bool> on_caller{false};
  const auto caller = std::this_thread::get_id();
  {
    // With three workers and 200 tasks, tasks queue behind busy workers, and the final count shows
    // that destruction drops none of them.
    TaskRuntime runtime(3);
    for (int i = 0; i < 200; ++i) {
      runtime.spawn([&] {
        if (std::this_thread::get_id() == caller) on_caller = true;
        ++ran;
      });
    }
  }  // the destructor runs what is queued, then joins
  EXPECT_EQ(ran.load(), 200);
  EXPECT_FALSE(on_caller.load());
}

TEST(TaskRuntime, TasksRunAtTheSameTime) {
  // Two tasks that each wait for the other finish only on two workers at once.
  TaskRuntime runtime(2);
  // Each task signals its start and then waits up to 5 seconds for the other's start, so on a
  // single worker the first task would time out and report false.
  std::promise<void> first_started, second_started;
  auto a = first_started.get_future().share();
  auto b = second_started.get_future().share();
  std::promise<bool> a_saw_b, b_saw_a;
  auto ra = a_saw_b.get_future();
  auto rb = b_saw_a.get_future();
  runtime.spawn([&] {
    first_started.set_value();
    a_saw_b.set_value(b.wait_for(5s) == std::future_status::ready);
  });
  runtime.spawn([&] {
    second_started.set_value();
    b_saw_a.set_value(a.wait_for(5s) == std::future_status::ready);
  });
  EXPECT_TRUE(ra.get());
  EXPECT_TRUE(rb.get());
}

TEST(TaskRuntime, ATaskMaySpawnAnother) {
  TaskRuntime runtime(1);
  std::promise<int> done;
  auto result = done.get_future();
  // With one worker, the inner task can run only once the outer task frees that worker.
  runtime.spawn([&] { runtime.spawn([&] { done.set_value(42); }); });
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(result.get(), 42);
}

TEST(TaskRuntime, AnAppStartsTwoToFourWorkers) {
  EXPECT_GE(default_task_workers(), 2u);
  EXPECT_LE(default_task_workers(), 4u);
}

}  // namespace
}  // namespace appshell::windowshell
