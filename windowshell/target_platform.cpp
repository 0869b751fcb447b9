/*
 * Holds one constant TargetPlatform per target, each with its own table of folder rules, and picks
 * the built-for entry at compile time. application_support_folder reads the environment by a
 * platform's support fields. installed_bundle_path walks up from the executable's folder by the
 * bundle fields. All tables are constexpr and last for the whole run, so the spans and views in
 * the entries stay valid.
 */
#include "windowshell/target_platform.h"

#include <cstdlib>

namespace appshell::windowshell {

namespace {

// The architecture macros decide this at build time, so the Linux entry names the architecture
// this binary was compiled for. Any other target reads "unknown".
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

// Swaps the two paths in one atomic step (coreutils 9.5 and later).
constexpr std::string_view kLinuxSwap[] = {"/usr/bin/mv", "--exchange", "--no-target-directory", "--"};

using enum BaseDirectory;
using enum DirectorySource;

// Most macOS folders sit at fixed places under the home folder. The exceptions are resources in
// the bundle, the temporary folder from TMPDIR with a fixed /tmp, and four app folders placed
// below another rule's folder. kConfig, kData and kLocalData all name the same folder. Kinds with
// no rule here, such as kRuntime, do not exist on macOS.
constexpr DirectoryRule kMacosDirectories[] = {
    {.kind = kAudio, .source = kUnderHome, .home_relative = "Music"},
    {.kind = kCache, .source = kUnderHome, .home_relative = "Library/Caches"},
    {.kind = kConfig, .source = kUnderHome, .home_relative = "Library/Application Support"},
    {.kind = kData, .source = kUnderHome, .home_relative = "Library/Application Support"},
    {.kind = kLocalData, .source = kUnderHome, .home_relative = "Library/Application Support"},
    {.kind = kDocument, .source = kUnderHome, .home_relative = "Documents"},
    {.kind = kDownload, .source = kUnderHome, .home_relative = "Downloads"},
    {.kind = kPicture, .source = kUnderHome, .home_relative = "Pictures"},
    {.kind = kPublic, .source = kUnderHome, .home_relative = "Public"},
    {.kind = kVideo, .source = kUnderHome, .home_relative = "Movies"},
    {.kind = kResource, .source = kBundle, .relative = "Contents/Resources"},
    {.kind = kTemp, .source = kVariable, .name = "TMPDIR", .fixed = "/tmp"},
    {.kind = kAppConfig, .source = kBelow, .base = kConfig, .app_folder = true},
    {.kind = kAppData, .source = kBelow, .base = kData, .app_folder = true},
    {.kind = kAppLocalData, .source = kBelow, .base = kLocalData, .app_folder = true},
    {.kind = kAppCache, .source = kBelow, .base = kCache, .app_folder = true},
    {.kind = kAppLog, .source = kUnderHome, .home_relative = "Library/Logs", .app_folder = true},
    {.kind = kDesktop, .source = kUnderHome, .home_relative = "Desktop"},
    {.kind = kFont, .source = kUnderHome, .home_relative = "Library/Fonts"},
    {.kind = kHome, .source = kUnderHome, .home_relative = ""},
};

// The XDG base-folder variables and user folders, with the defaults their rules give.
constexpr DirectoryRule kLinuxDirectories[] = {
    {.kind = kAudio, .source = kUserFolder, .name = "XDG_MUSIC_DIR"},
    {.kind = kCache, .source = kVariable, .name = "XDG_CACHE_HOME", .home_relative = ".cache"},
    {.kind = kConfig, .source = kVariable, .name = "XDG_CONFIG_HOME", .home_relative = ".config"},
    {.kind = kData, .source = kVariable, .name = "XDG_DATA_HOME", .home_relative = ".local/share"},
    {.kind = kLocalData, .source = kVariable, .name = "XDG_DATA_HOME", .home_relative = ".local/share"},
    {.kind = kDocument, .source = kUserFolder, .name = "XDG_DOCUMENTS_DIR"},
    {.kind = kDownload, .source = kUserFolder, .name = "XDG_DOWNLOAD_DIR"},
    {.kind = kPicture, .source = kUserFolder, .name = "XDG_PICTURES_DIR"},
    {.kind = kPublic, .source = kUserFolder, .name = "XDG_PUBLICSHARE_DIR"},
    {.kind = kVideo, .source = kUserFolder, .name = "XDG_VIDEOS_DIR"},
    {.kind = kResource, .source = kBundle},
    {.kind = kTemp, .source = kVariable, .name = "TMPDIR", .fixed = "/tmp"},
    {.kind = kAppConfig, .source = kBelow, .base = kConfig, .app_folder = true},
    {.kind = kAppData, .source = kBelow, .base = kData, .app_folder = true},
    {.kind = kAppLocalData, .source = kBelow, .base = kLocalData, .app_folder = true},
    {.kind = kAppCache, .source = kBelow, .base = kCache, .app_folder = true},
    {.kind = kAppLog, .source = kBelow, .base = kLocalData, .app_folder = true, .app_relative = "logs"},
    // The one user folder with a default of its own, as the desktops give it.
    {.kind = kDesktop, .source = kUserFolder, .name = "XDG_DESKTOP_DIR", .home_relative = "Desktop"},
    {.kind = kExecutable, .source = kVariable, .name = "XDG_BIN_HOME", .home_relative = ".local/bin"},
    {.kind = kFont, .source = kBelow, .base = kData, .relative = "fonts"},
    {.kind = kHome, .source = kUnderHome, .home_relative = ""},
    // No default: without a session's runtime folder there is none.
    {.kind = kRuntime, .source = kVariable, .name = "XDG_RUNTIME_DIR"},
    {.kind = kTemplate, .source = kUserFolder, .name = "XDG_TEMPLATES_DIR"},
};

// The macOS entry uses Command and Option as key modifiers and stages updates in the system
// temporary folder. It authorises through the script runner, with no fixed swap command.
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
    .authorised_swap = {},
    .shortcut_modifier = "metaKey",
    .inspector_modifier = "altKey",
    .directories = kMacosDirectories,
};

// The Linux entry stages updates beside the bundle so that mv --exchange, run through pkexec with
// the two paths appended after "--", can swap the folders in one step. The "--" keeps a path that
// begins with "-" from being read as an option.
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
    .authorised_swap = kLinuxSwap,
    .shortcut_modifier = "ctrlKey",
    .inspector_modifier = "shiftKey",
    .directories = kLinuxDirectories,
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
    // The variable counts only when it is set, non-empty and absolute. For example,
    // XDG_DATA_HOME="data" is ignored and $HOME/.local/share is used instead.
    if (value && *value && std::filesystem::path(value).is_absolute()) return std::filesystem::path(value);
  }
  const char* home = std::getenv("HOME");
  // On macOS, where support_env is empty, HOME alone decides.
  if (!home || !*home) return std::nullopt;
  return std::filesystem::path(home) / platform.support_home_relative;
}

std::optional<std::filesystem::path> installed_bundle_path(const std::filesystem::path& executable,
                                                           const TargetPlatform& platform) {
  // A bare name such as "app" has no parent folder, and "/" or an empty path has no relative part,
  // so none of them gives an answer.
  if (!executable.has_relative_path() || !executable.has_parent_path()) return std::nullopt;
  std::filesystem::path folder = executable.parent_path();
  if (folder.empty()) return std::nullopt;
  // The marker is searched for anywhere in the folder's path text. Linux has no marker, so
  // "/opt/x/bin/x" gives "/opt/x/bin".
  if (platform.bundle_marker.empty() || folder.native().find(platform.bundle_marker) == std::string::npos)
    return folder;
  // For example, on macOS "/Applications/X.app/Contents/MacOS/X" has the folder
  // "/Applications/X.app/Contents/MacOS", and two steps up give "/Applications/X.app". A relative
  // "Contents/MacOS" steps up to an empty path and gives none.
  for (unsigned i = 0; i < platform.bundle_levels_up; ++i) {
    if (!folder.has_relative_path()) return std::nullopt;  // the root has no folder above it
    folder = folder.parent_path();
  }
  if (folder.empty()) return std::nullopt;
  return folder;
}

}  // namespace appshell::windowshell
