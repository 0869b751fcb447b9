#pragma once
// The install's swap with administrator rights, for a bundle whose folder this
// process may not write: the platform's authoriser runs our swap program (beside the
// running executable), the two paths passed as arguments of their own (no shell
// reads them).
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "windowshell/target_platform.h"

namespace appshell::shell {

inline constexpr char kSwapFailed[] = "Failed to move the new app into place";

// The authoriser's argv: the authoriser, the swap program in `program_folder`,
// `new_bundle`, `bundle`.
std::vector<std::string> authorised_swap_argv(const windowshell::TargetPlatform& platform,
                                              const std::filesystem::path& program_folder,
                                              const std::filesystem::path& new_bundle,
                                              const std::filesystem::path& bundle);

// Starts `argv` (argv[0] looked up on PATH) and answers the child's id.
using StartProgram = std::function<Result<pid_t>(const std::vector<std::string>& argv)>;
Result<pid_t> start_program(const std::vector<std::string>& argv);

// Starts the authoriser's `argv` through `start` (which may hand the start to another
// thread) and waits here for it. Anything but a clean exit (a refusal, no
// authentication agent, pkexec's 126 and 127, a failed swap) gives kSwapFailed.
Result<void> run_authorised_swap(const std::vector<std::string>& argv, const StartProgram& start = start_program);

}  // namespace appshell::shell
