#pragma once
// The install's swap with administrator rights, for a bundle whose folder this
// process may not write: the platform's authoriser runs its fixed swap command,
// the two paths passed as arguments of their own (no shell reads them).
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "windowshell/target_platform.h"

namespace appshell::shell {

inline constexpr char kSwapFailed[] = "Failed to move the new app into place";

// The authoriser's argv: the authoriser, its swap command, `new_bundle`, `bundle`.
std::vector<std::string> authorised_swap_argv(const windowshell::TargetPlatform& platform,
                                              const std::filesystem::path& new_bundle,
                                              const std::filesystem::path& bundle);

// Runs the authoriser and waits for it. Anything but a clean exit (a refusal, no
// authentication agent, pkexec's 126 and 127, a failed swap) gives kSwapFailed.
Result<void> run_authorised_swap(const windowshell::TargetPlatform& platform, const std::filesystem::path& new_bundle,
                                 const std::filesystem::path& bundle);

}  // namespace appshell::shell
