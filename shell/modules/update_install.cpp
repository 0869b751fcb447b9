/*
 * Replaces an application bundle with the contents of an update archive so that the bundle path
 * never holds a half-written tree. Install::run unpacks into a hidden folder beside the bundle and
 * swaps it in with one exchange. When the file system has no exchange, it uses two renames
 * instead. When the bundle's folder may not be written, it uses an authorised swap staged in a
 * temporary folder on the same device. Every step goes through InstallSteps, which
 * system_install_steps fills with the real system calls, and install_update normalises the path
 * first.
 */
#include "shell/modules/update_install.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "base/system/spawn.h"
#include "shell/modules/update_archive.h"
#include "shell/modules/update_authorised_swap.h"
#include "windowshell/target_platform.h"

namespace appshell::shell {
namespace {

namespace fs = std::filesystem;

// Either error means the folder may not be written, which sends the install to the authorised
// route instead of failing it.
bool denied(const SysStatus& status) { return status.error == EACCES || status.error == EPERM; }

std::optional<dev_t> device_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_dev;
}

// The name pattern of a temporary folder for `bundle`'s update in `parent`.
std::string pattern_in(const fs::path& parent, const fs::path& bundle, const char* role) {
  // For the bundle /opt/App.app and role "update", this gives "/opt/.App.app.update-XXXXXX".
  return (parent / ("." + bundle.filename().string() + "." + role + "-XXXXXX")).string();
}

class Install {
 public:
  Install(std::span<const std::uint8_t> archive, fs::path bundle, const InstallSteps& steps)
      : archive_(archive), bundle_(std::move(bundle)), steps_(steps) {}

  Result<void> run() {
    std::string staging = pattern_in(bundle_.parent_path(), bundle_, "update");
    const SysStatus made = steps_.make_folder(staging);
    // Nothing has been created when the staging folder is refused, so the authorised route starts
    // from scratch.
    if (denied(made)) return run_authorised();
    if (!made.ok()) return Error{made.text()};
    if (Result<void> extracted = extract(staging); !extracted) return extracted;

    // After a successful exchange, staging names the old bundle, which is why it is removed next.
    const SysStatus swapped = steps_.exchange(staging, bundle_);
    if (swapped.ok()) {
      steps_.remove_tree(staging);  // now the old bundle
      return {};
    }
    // These errors mean exchange is not available here; the tree already unpacked is reused for
    // the renames.
    if (swapped.error == EINVAL || swapped.error == ENOSYS) return two_renames(staging);
    // The tree is already unpacked, so only the swap itself goes through the authoriser.
    if (denied(swapped)) return authorised(staging);
    steps_.remove_tree(staging);
    return Error{swapped.text()};
  }

 private:
  Result<void> extract(const fs::path& folder) {
    Result<void> extracted = steps_.extract(archive_, folder);
    // A failed extraction removes the half-filled folder, so callers can return without cleaning
    // up.
    if (!extracted) steps_.remove_tree(folder);
    return extracted;
  }

  // For file systems without an exchange: the bundle path is empty only between
  // the two renames, and the old bundle goes back when the second fails.
  Result<void> two_renames(const fs::path& staging) {
    std::string backup = pattern_in(bundle_.parent_path(), bundle_, "previous");
    if (const SysStatus made = steps_.make_folder(backup); !made.ok()) {
      steps_.remove_tree(staging);
      return Error{made.text()};
    }
    // The old bundle is moved under the platform's backup name inside the new folder, not onto the
    // folder itself.
    const fs::path old = fs::path(backup) / std::string(windowshell::target_platform().update_backup_name);
    if (const SysStatus moved = steps_.move(bundle_, old); !moved.ok()) {
      steps_.remove_tree(staging);
      steps_.remove_tree(backup);
      return Error{moved.text()};
    }
    if (const SysStatus moved = steps_.move(staging, bundle_); !moved.ok()) {
      // The bundle path is empty at this point, so putting the old bundle back comes before any
      // cleanup.
      const SysStatus put_back = steps_.move(old, bundle_);
      steps_.remove_tree(staging);
      // Without the put-back the backup folder is the only copy of the bundle.
      if (!put_back.ok()) {
        return Error{moved.text() + "; the previous app is kept at " + old.string() + " (" + put_back.text() + ")"};
      }
      steps_.remove_tree(backup);
      return Error{moved.text()};
    }
    // The backup is removed only after the new bundle sits at the bundle path.
    steps_.remove_tree(backup);
    return {};
  }

  // The bundle's folder may not be written: unpack on the same file system, so
  // that the authorised swap is one exchange too, never a copy.
  Result<void> run_authorised() {
    // A bundle folder that cannot be stat'ed gives no device. No parent then matches, and the
    // result is kSwapFailed.
    const std::optional<dev_t> device = device_of(bundle_.parent_path());
    for (const fs::path& parent : steps_.authorised_staging_parents) {
      // A parent on the same device lets the authorised swap exchange or rename rather than copy.
      if (!device || device_of(parent) != device) continue;
      std::string staging = pattern_in(parent, bundle_, "update");
      // A parent that refuses a new folder is skipped, but an extraction failure ends the search.
      if (!steps_.make_folder(staging).ok()) continue;
      if (Result<void> extracted = extract(staging); !extracted) return extracted;
      return authorised(staging);
    }
    return Error{kSwapFailed};
  }

  Result<void> authorised(const fs::path& staging) {
    Result<void> swapped = steps_.authorised_swap(staging, bundle_);
    steps_.remove_tree(staging);  // the old bundle after a swap, else the unused new one
    // Any authorised failure gives the same fixed text, and the swap's own message is dropped.
    if (!swapped) return Error{kSwapFailed};
    return {};
  }

  std::span<const std::uint8_t> archive_;
  fs::path bundle_;
  const InstallSteps& steps_;
};

std::vector<fs::path> temporary_folders() {
  std::vector<fs::path> folders;
  // TMPDIR counts only when it is set, non-empty and absolute. /var/tmp and then /tmp are always
  // tried after it.
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir && fs::path(tmpdir).is_absolute()) {
    folders.emplace_back(tmpdir);
  }
  folders.emplace_back("/var/tmp");
  folders.emplace_back("/tmp");
  return folders;
}

}  // namespace

fs::path running_program_folder() {
  std::error_code error;
  // Reads the running process's /proc link. On failure the empty path is returned, not an error.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : executable.parent_path();
}

InstallSteps system_install_steps() {
  return InstallSteps{
      .make_folder = [](std::string& pattern) { return make_unique_folder(pattern); },
      .extract = extract_update_archive,
      .exchange = [](const fs::path& a, const fs::path& b) { return exchange_paths(a, b); },
      .move = [](const fs::path& from, const fs::path& to) { return rename_path(from, to); },
      .remove_tree =
          [](const fs::path& folder) -> Result<void> {
        std::error_code error;
        // The error_code overload keeps filesystem errors from throwing and turns them into the
        // step's message.
        fs::remove_all(folder, error);
        if (error) return Error{error.message()};
        return {};
      },
      .authorised_swap =
          [](const fs::path& new_bundle, const fs::path& bundle) {
            return run_authorised_swap(
                authorised_swap_argv(windowshell::target_platform(), running_program_folder(), new_bundle, bundle));
          },
      .authorised_staging_parents = temporary_folders(),
  };
}

Result<void> install_update(std::span<const std::uint8_t> archive, const fs::path& bundle, const InstallSteps& steps) {
  std::error_code error;
  // Example: "App.app/" run from /opt becomes "/opt/App.app/". Its empty filename makes the next
  // line take "/opt/App.app".
  fs::path absolute = fs::absolute(bundle, error).lexically_normal();
  if (error) return Error{error.message()};
  if (absolute.filename().empty()) absolute = absolute.parent_path();  // a trailing "/"
  // A root path has no parent to stage beside, so it is refused before anything is created.
  if (absolute == absolute.root_path()) return Error{"Failed to determine updater package extract path."};
  Result<void> installed = Install(archive, absolute, steps).run();
  // The bundle is touched only after success, and touching never changes the result.
  if (installed) touch_bundle(absolute);
  return installed;
}

void touch_bundle(const fs::path& bundle) {
  // A failure to start touch is ignored, and nothing is waited for in that case.
  const Result<pid_t> started = spawn_program("touch", {"touch", bundle.string()}, SearchPath::Yes);
  if (started) (void)wait_for_exit(*started);
}

}  // namespace appshell::shell
