#pragma once
// Facts of the platform the shell is built for, as data: one entry per target. The
// build picks the running platform's entry; the macOS entry is kept as data so that
// its values stay visible and tested on every build.
#include <filesystem>
#include <optional>
#include <string_view>

namespace appshell::windowshell {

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
  // The keyboard event property of the modifier that the zoom and inspector keys
  // are pressed with (Command on macOS, Control on Linux as its desktops do), and
  // of the second one the inspector key adds (Option on macOS, Shift on Linux).
  std::string_view shortcut_modifier;
  std::string_view inspector_modifier;
};

const TargetPlatform& macos_platform();
const TargetPlatform& linux_platform();

// The entry of the platform this program was built for.
const TargetPlatform& target_platform();

// The user's application-support folder by `platform`'s rule; none without a home folder.
std::optional<std::filesystem::path> application_support_folder(const TargetPlatform& platform);

}  // namespace appshell::windowshell
