#pragma once
// The multi-threaded task runtime on which commands run: a small pool of worker
// threads fed from one queue. Tasks are detached: nobody waits for them. Each App
// owns one (App::spawn_task).
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace appshell::windowshell {

using Task = std::function<void()>;

class TaskRuntime {
 public:
  // Starts `workers` threads (at least 1). A thread that cannot be created ends the
  // process with "failed to spawn thread" and the system error.
  explicit TaskRuntime(std::size_t workers);
  // Runs the tasks already queued, then joins the workers.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Queues a task; callable from any thread, also from a task.
  void spawn(Task task);
  std::size_t worker_count() const { return workers_.size(); }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The number of workers an App's runtime starts: the machine's threads, 2 to 4.
std::size_t default_task_workers();

}  // namespace appshell::windowshell
