#pragma once
// Starting a program directly (no shell in between) and waiting for it.
#include <sys/types.h>

#include <string>
#include <vector>

#include "base/result.h"

namespace appshell {

enum class SearchPath { No, Yes };

// Starts `program` with `argv` (argv[0] included) and the current environment. Each
// argument reaches the program unchanged, as one argument. Descriptors other than
// the standard three are not passed on. With SearchPath::Yes a program name without
// "/" is looked up in PATH. Failures carry the system's error text.
Result<pid_t> spawn_program(const std::string& program, const std::vector<std::string>& argv,
                            SearchPath search);

// Waits for `pid` to end: its exit status, or a text when it ended by a signal.
Result<int> wait_for_exit(pid_t pid);

}  // namespace appshell
