/*
 * Finds, reads and replaces the window-state file. Loading reads the whole file into memory and
 * hands the text to read_window_records. Any failure, whether opening the file or parsing it,
 * gives an empty table. Replacing makes any missing folders, then writes the text to a fresh,
 * uniquely named file beside the target, syncs and closes it, and renames it over the target. It
 * then syncs the folder so the rename itself is kept. A failure before or at the rename unlinks
 * the temporary file.
 */
#include "shell/modules/window_state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/os_error.h"
#include "base/system/syscalls.h"

namespace appshell::shell {
namespace {

namespace fs = std::filesystem;

// mkdir -p with mode 0777 (the mask applies); a folder that appears meanwhile is fine.
Result<void> make_folders(const fs::path& folder) {
  // An empty folder comes from a bare file name and means the current folder, which needs no
  // making.
  if (folder.empty()) return {};
  struct stat info {};
  // A path that exists but is not a folder fails here with ENOTDIR, because mkdir would answer
  // EEXIST, which the step below counts as success.
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {};
    return Error{os_error_text(ENOTDIR)};
  }
  // Parents are made first, recursively; the parent_path() != folder test ends the recursion at
  // the root, whose parent is itself.
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    if (Result<void> parent = make_folders(folder.parent_path()); !parent) return parent;
  }
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return Error{os_error_text(errno)};
  return {};
}

// A name in the same folder that no other save (of this or another process) uses.
fs::path temporary_beside(const fs::path& path) {
  static std::atomic<unsigned> counter{0};
  fs::path temporary = path;
  // The process id plus a per-process counter gives names such as <path>.tmp.4242.0, then
  // <path>.tmp.4242.1; the O_EXCL open refuses any name that still exists.
  temporary += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
  return temporary;
}

Result<void> sync_fd(int fd) {
  if (::fsync(fd) != 0) return Error{os_error_text(errno)};
  return {};
}

Result<void> write_temporary(const fs::path& temporary, std::string_view text) {
  // O_EXCL makes the open fail rather than write into a leftover file of the same name.
  Result<UniqueFd> fd = open_file(temporary.string(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (!fd) return Error{fd.error()};
  if (Result<void> written = write_all(fd->get(), text); !written) return written;
  // The sync comes before the rename, so the final name never points at data that is not yet on
  // disk.
  if (Result<void> synced = sync_fd(fd->get()); !synced) return synced;
  return close_file(std::move(*fd));
}

}  // namespace

std::optional<fs::path> window_state_path(const windowshell::TargetPlatform& platform, std::string_view bundle_id,
                                          std::string_view file_name) {
  std::optional<fs::path> support = windowshell::application_support_folder(platform);
  if (!support) return std::nullopt;
  return *support / bundle_id / file_name;
}

WindowRecordTable load_window_records(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  Result<WindowRecordTable> table = read_window_records(text.str());
  return table ? std::move(*table) : WindowRecordTable{};
}

Result<void> replace_file_atomically(const fs::path& path, std::string_view text) {
  const fs::path folder = path.parent_path();
  if (Result<void> made = make_folders(folder); !made) return made;
  const fs::path temporary = temporary_beside(path);
  Result<void> written = write_temporary(temporary, text);
  // The rename runs only after a whole, synced write; a failed rename becomes the same kind of
  // error as a failed write, so both paths unlink the temporary file.
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = Error{os_error_text(errno)};
  if (!written) {
    ::unlink(temporary.c_str());
    return written;
  }
  // The rename itself reaches the disk with the folder's entry.
  Result<UniqueFd> dir = open_file(folder.empty() ? "." : folder.string(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  // A failed folder open or sync is ignored: the new file is already in place under its name.
  if (dir) (void)sync_fd(dir->get());
  return {};
}

}  // namespace appshell::shell
