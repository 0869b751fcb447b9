/*
 * Builds the authoriser's argument list for the swap program and runs it, waiting for its exit and
 * reducing any failure to one fixed message.
 */
#include "shell/modules/update_authorised_swap.h"

#include "base/system/spawn.h"

namespace appshell::shell {

std::vector<std::string> authorised_swap_argv(const windowshell::TargetPlatform& platform,
                                              const std::filesystem::path& program_folder,
                                              const std::filesystem::path& new_bundle,
                                              const std::filesystem::path& bundle) {
  return {std::string(platform.authoriser), (program_folder / platform.swap_program).string(), new_bundle.string(),
          bundle.string()};
}

// argv must not be empty: argv[0] names the program searched for on PATH.
Result<pid_t> start_program(const std::vector<std::string>& argv) {
  return spawn_program(argv[0], argv, SearchPath::Yes);
}

Result<void> run_authorised_swap(const std::vector<std::string>& argv, const StartProgram& start) {
  const Result<pid_t> started = start(argv);
  // The start's own error text is dropped; the caller sees only kSwapFailed.
  if (!started) return Error{kSwapFailed};
  const Result<int> status = wait_for_exit(*started);
  if (!status || *status != 0) return Error{kSwapFailed};
  return {};
}

}  // namespace appshell::shell
