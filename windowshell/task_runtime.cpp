/*
 * A fixed pool of worker threads, started in the constructor, takes tasks from one shared first-in
 * first-out queue and runs them outside the lock. The destructor stops the pool only after the
 * queue has drained.
 */
#include "windowshell/task_runtime.h"

#include "base/system/thread.h"

namespace appshell::windowshell {

TaskRuntime::TaskRuntime(std::size_t workers) {
  if (workers == 0) workers = 1;
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    workers_.push_back(start_thread_or_abort([this] { work(); }));
  }
}

TaskRuntime::~TaskRuntime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskRuntime::spawn(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskRuntime::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // An empty queue here means stopping_ is set. Tasks queued before destruction still run.
      if (queue_.empty()) return;  // stopping, and nothing left to run
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

std::size_t default_task_workers() {
  const unsigned n = std::thread::hardware_concurrency();
  // Clamps the hardware thread count to 2..4: an unknown count of 0 gives 2, 3 gives 3, and 16
  // gives 4.
  return n < 2 ? 2 : (n > 4 ? 4 : n);
}

}  // namespace appshell::windowshell
