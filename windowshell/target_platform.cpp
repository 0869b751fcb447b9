#include "windowshell/target_platform.h"

#include <cstdlib>

namespace appshell::windowshell {

namespace {

constexpr std::string_view linux_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

constexpr TargetPlatform kMacos{
    .eol = "\n",
    .os_type = "macos",
    .platform = "macos",
    .family = "unix",
    .arch = "x86_64",
    .exe_extension = "",
    .opener = "/usr/bin/open",
    .support_env = "",
    .support_home_relative = "Library/Application Support",
    .update_os = "darwin",
    .update_bundle_type = "app",
    .bundle_marker = "Contents/MacOS",
    .bundle_levels_up = 2,
    .update_staging = UpdateStaging::kSystemTempFolder,
    .update_backup_name = "current_app",
    .authoriser = "/usr/bin/osascript",
    .swap_program = "",
    .shortcut_modifier = "metaKey",
    .inspector_modifier = "altKey",
};

constexpr TargetPlatform kLinux{
    .eol = "\n",
    .os_type = "linux",
    .platform = "linux",
    .family = "unix",
    .arch = linux_arch(),
    .exe_extension = "",
    .opener = "xdg-open",
    .support_env = "XDG_DATA_HOME",
    .support_home_relative = ".local/share",
    .update_os = "linux",
    .update_bundle_type = "app",
    .bundle_marker = "",
    .bundle_levels_up = 0,
    .update_staging = UpdateStaging::kBesideBundle,
    .update_backup_name = "previous",
    .authoriser = "pkexec",
    .swap_program = "appshell-update-swap",
    .shortcut_modifier = "ctrlKey",
    .inspector_modifier = "shiftKey",
};

}  // namespace

const TargetPlatform& macos_platform() { return kMacos; }
const TargetPlatform& linux_platform() { return kLinux; }

const TargetPlatform& target_platform() {
#if defined(__APPLE__)
  return kMacos;
#else
  return kLinux;
#endif
}

std::optional<std::filesystem::path> application_support_folder(const TargetPlatform& platform) {
  if (!platform.support_env.empty()) {
    const char* value = std::getenv(std::string(platform.support_env).c_str());
    if (value && *value && std::filesystem::path(value).is_absolute()) return std::filesystem::path(value);
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return std::filesystem::path(home) / platform.support_home_relative;
}

std::optional<std::filesystem::path> installed_bundle_path(const std::filesystem::path& executable,
                                                           const TargetPlatform& platform) {
  if (!executable.has_relative_path() || !executable.has_parent_path()) return std::nullopt;
  std::filesystem::path folder = executable.parent_path();
  if (folder.empty()) return std::nullopt;
  if (platform.bundle_marker.empty() || folder.native().find(platform.bundle_marker) == std::string::npos)
    return folder;
  for (unsigned i = 0; i < platform.bundle_levels_up; ++i) {
    if (!folder.has_relative_path()) return std::nullopt;  // the root has no folder above it
    folder = folder.parent_path();
  }
  if (folder.empty()) return std::nullopt;
  return folder;
}

}  // namespace appshell::windowshell
