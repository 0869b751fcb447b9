#pragma once
// Replacing the application bundle with a verified update archive so that the
// bundle path always holds a whole bundle, the old one or the new one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/system/syscalls.h"

namespace appshell::shell {

// The install's steps, each replaceable so that tests can make any one fail.
struct InstallSteps {
  std::function<SysStatus(std::string& pattern)> make_folder;  // a new, uniquely named folder
  std::function<Result<void>(std::span<const std::uint8_t> archive, const std::filesystem::path& into)> extract;
  std::function<SysStatus(const std::filesystem::path& a, const std::filesystem::path& b)> exchange;
  std::function<SysStatus(const std::filesystem::path& from, const std::filesystem::path& to)> move;
  std::function<Result<void>(const std::filesystem::path& folder)> remove_tree;
  std::function<Result<void>(const std::filesystem::path& new_bundle, const std::filesystem::path& bundle)>
      authorised_swap;
  // Where a bundle whose folder may not be written is unpacked: the first of these
  // on the bundle's file system in which a folder can be made.
  std::vector<std::filesystem::path> authorised_staging_parents;
};

// The steps as the running system makes them, the authorised swap by the target
// platform's authoriser and the swap program beside the running executable; staging
// for it in $TMPDIR, /var/tmp or /tmp.
InstallSteps system_install_steps();

// The folder of the running executable (empty when it cannot be read).
std::filesystem::path running_program_folder();

// Unpacks `archive` into a new folder beside `bundle` and swaps it in with one
// atomic exchange; where the file system has none, with two renames, the old bundle
// put back if the second fails. The old bundle is removed only once the new one is
// in place, and every temporary folder is removed. When the bundle's folder may not
// be written, the swap goes through the authoriser, and a refusal or failure gives
// "Failed to move the new app into place". Afterwards the bundle path is touched.
Result<void> install_update(std::span<const std::uint8_t> archive, const std::filesystem::path& bundle,
                            const InstallSteps& steps = system_install_steps());

// Runs "touch" with `bundle` as its one argument and waits for it, so that the
// bundle shows a new modification time; its outcome does not matter.
void touch_bundle(const std::filesystem::path& bundle);

}  // namespace appshell::shell
