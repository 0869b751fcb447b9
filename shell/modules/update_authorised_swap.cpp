#include "shell/modules/update_authorised_swap.h"

#include "base/system/spawn.h"

namespace appshell::shell {

std::vector<std::string> authorised_swap_argv(const windowshell::TargetPlatform& platform,
                                              const std::filesystem::path& new_bundle,
                                              const std::filesystem::path& bundle) {
  std::vector<std::string> argv{std::string(platform.authoriser)};
  for (std::string_view part : platform.authorised_swap) argv.emplace_back(part);
  argv.push_back(new_bundle.string());
  argv.push_back(bundle.string());
  return argv;
}

Result<void> run_authorised_swap(const windowshell::TargetPlatform& platform, const std::filesystem::path& new_bundle,
                                 const std::filesystem::path& bundle) {
  const std::vector<std::string> argv = authorised_swap_argv(platform, new_bundle, bundle);
  const Result<pid_t> started = spawn_program(argv[0], argv, SearchPath::Yes);
  if (!started) return Error{kSwapFailed};
  const Result<int> status = wait_for_exit(*started);
  if (!status || *status != 0) return Error{kSwapFailed};
  return {};
}

}  // namespace appshell::shell
