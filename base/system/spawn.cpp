/*
 * Starts programs through posix_spawn and reads how they ended. SpawnActions and SpawnAttributes
 * each set up one posix_spawn object in their constructor and keep the first error code.
 * spawn_program checks each error before spawning, and the destructors release the objects on
 * every return path. wait_for_exit turns the raw wait status into an exit code or a text.
 */
#include "base/system/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "base/os_error.h"
#include "base/system/syscalls.h"

// The current environment, which is passed to the child unchanged.
extern char** environ;

namespace appshell {
namespace {

class SpawnActions {
 public:
  // error_ keeps the first failing step's code, and later steps run only while it is 0.
  SpawnActions() : error_(posix_spawn_file_actions_init(&actions_)) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The shell's own sockets and files (the loopback listener among them) must
    // not live on in a browser or mail program.
    if (error_ == 0) error_ = posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
#endif
  }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  int error() const { return error_; }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  int error_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() : error_(posix_spawnattr_init(&attributes_)) {
    // The child starts with default signal handling and an empty mask, whatever
    // the window shell has set for its own threads.
    if (error_ != 0) return;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    error_ = posix_spawnattr_setsigmask(&attributes_, &none);
    if (error_ == 0) error_ = posix_spawnattr_setsigdefault(&attributes_, &all);
    // Without these flags, posix_spawn ignores the mask and defaults set just above.
    if (error_ == 0) error_ = posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  int error() const { return error_; }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  int error_;
};

}  // namespace

Result<pid_t> spawn_program(const std::string& program, const std::vector<std::string>& argv,
                            SearchPath search) {
  // posix_spawn takes a null-terminated array of char*. The const_cast is only for that signature,
  // and the pointers stay valid while argv lives, through the call.
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);

  SpawnActions actions;
  if (actions.error() != 0) return Error{os_error_text(actions.error())};
  SpawnAttributes attributes;
  if (attributes.error() != 0) return Error{os_error_text(attributes.error())};

  pid_t pid = 0;
  const int error = search == SearchPath::Yes
                        ? posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(), pointers.data(), environ)
                        : posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), pointers.data(), environ);
  // The posix_spawn calls return the error number instead of setting errno.
  if (error != 0) return Error{os_error_text(error)};
  return pid;
}

Result<int> wait_for_exit(pid_t pid) {
  const Result<int> waited = wait_pid(pid);
  if (!waited) return Error{waited.error()};
  const int status = *waited;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, a child killed by SIGKILL gives "ended by signal 9".
  if (WIFSIGNALED(status)) return Error{"ended by signal " + std::to_string(WTERMSIG(status))};
  return Error{"ended with status " + std::to_string(status)};
}

}  // namespace appshell
