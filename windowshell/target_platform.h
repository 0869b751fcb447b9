#pragma once
// Facts of the platform the shell is built for, as data: one entry per target. The
// build picks the running platform's entry; the macOS entry is kept as data so that
// its values stay visible and tested on every build.
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "windowshell/directory_rule.h"

namespace appshell::windowshell {

// Where an update is unpacked before it replaces the bundle.
enum class UpdateStaging {
  kSystemTempFolder,  // a new folder in the system's temporary folder
  kBesideBundle,      // a new folder next to the bundle, so that one rename swaps them
};

struct TargetPlatform {
  std::string_view eol;
  std::string_view os_type;
  std::string_view platform;
  std::string_view family;
  std::string_view arch;
  std::string_view exe_extension;
  std::string_view opener;  // the program that hands an address to its default application
  // The user's application-support folder: $<support_env>, when set and absolute,
  // else $HOME followed by support_home_relative.
  std::string_view support_env;  // empty: no variable is consulted
  std::string_view support_home_relative;
  // The updater's words for this build in release addresses and manifest keys.
  std::string_view update_os;
  std::string_view update_bundle_type;
  // The installed bundle: the executable's folder, or, when that folder's path contains
  // bundle_marker, the folder bundle_levels_up above it.
  std::string_view bundle_marker;  // empty: the executable's folder itself
  unsigned bundle_levels_up = 0;
  // Installing an update.
  UpdateStaging update_staging;
  std::string_view update_backup_name;  // what the old bundle is called while it is moved aside
  // The program that runs the install's swap with administrator rights where the
  // bundle's folder may not be written, and the fixed command it is given, to which
  // the new bundle's path and the bundle path are added as two arguments of their
  // own. Without a command the authoriser is the system's script runner, given a
  // script that takes the two paths as its arguments.
  std::string_view authoriser;
  std::span<const std::string_view> authorised_swap;
  // The keyboard event property of the modifier that the zoom and inspector keys
  // are pressed with (Command on macOS, Control on Linux as its desktops do), and
  // of the second one the inspector key adds (Option on macOS, Shift on Linux).
  std::string_view shortcut_modifier;
  std::string_view inspector_modifier;
  // The folders the path module answers, one rule each; a folder without a rule does
  // not exist on the platform.
  std::span<const DirectoryRule> directories;
};

const TargetPlatform& macos_platform();
const TargetPlatform& linux_platform();

// The entry of the platform this program was built for.
const TargetPlatform& target_platform();

// The user's application-support folder by `platform`'s rule; none without a home folder.
std::optional<std::filesystem::path> application_support_folder(const TargetPlatform& platform);

// The installed bundle of the executable at `executable` by `platform`'s rule; none when
// the executable has no folder or the marked folder has too few ancestors.
std::optional<std::filesystem::path> installed_bundle_path(const std::filesystem::path& executable,
                                                           const TargetPlatform& platform);

}  // namespace appshell::windowshell
