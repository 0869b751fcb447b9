/*
 * Creates a private folder for one icon's pictures and records every file it writes there, so that
 * removal and cleanup touch only those paths. write names files from a counter and creates each
 * one exclusively. remove deletes only paths recorded in files_. The destructor deletes the
 * recorded files, then the folder itself.
 */
#include "windowshell/tray_icon_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/os_error.h"
#include "base/system/syscalls.h"

namespace appshell::windowshell {

std::string default_tray_icon_parent() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is passed over, since check_tray_icon_parent would refuse it.
  if (tmp && tmp[0] == '/') return tmp;
  return "/tmp";
}

Result<void> check_tray_icon_parent(const std::string& path) {
  if (path.empty() || path.front() != '/') return Error{"expected an absolute path"};
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Error{path + ": " + os_error_text(errno)};
  if (!S_ISDIR(info.st_mode)) return Error{path + " is not a folder"};
  return {};
}

Result<std::unique_ptr<TrayIconFolder>> TrayIconFolder::make(const std::string& parent) {
  if (auto usable = check_tray_icon_parent(parent); !usable) return Error{usable.error()};
  std::string pattern = parent;
  // A parent of "/" already ends in a slash, so the pattern becomes "/appshell-tray-XXXXXX" with
  // no doubled slash.
  if (pattern.back() != '/') pattern += '/';
  pattern += "appshell-tray-XXXXXX";
  // mkdtemp makes the folder with mode 0700 whatever the umask.
  if (SysStatus made = make_unique_folder(pattern); !made.ok()) {
    return Error{"cannot make a folder for the tray's pictures in " + parent + ": " + made.text()};
  }
  // pattern, as filled in by make_unique_folder, names the folder that was made.
  return std::unique_ptr<TrayIconFolder>(new TrayIconFolder(std::move(pattern)));
}

TrayIconFolder::~TrayIconFolder() {
  std::error_code ignored;
  for (const std::string& file : files_) std::filesystem::remove(file, ignored);
  // rmdir: a folder that someone else has put files into stays.
  std::filesystem::remove(path_, ignored);
}

Result<std::string> TrayIconFolder::write(const Bytes& bytes) {
  // Names count up from icon-1.png; O_EXCL refuses a name that already exists instead of
  // overwriting it.
  std::string file = path_ + "/icon-" + std::to_string(next_++) + ".png";
  auto fd = open_file(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (!fd) return Error{"cannot write the tray's picture " + file + ": " + fd.error()};
  // Recorded before the bytes are written, so that the file a failed write leaves behind can still
  // be deleted through remove().
  files_.push_back(file);
  auto written = write_all(fd->get(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  auto closed = close_file(std::move(fd).value());
  if (!written || !closed) {
    remove(file);
    return Error{"cannot write the tray's picture " + file + ": " + (written ? closed.error() : written.error())};
  }
  return file;
}

void TrayIconFolder::remove(const std::string& file) {
  auto found = std::find(files_.begin(), files_.end(), file);
  if (found == files_.end()) return;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  files_.erase(found);
}

}  // namespace appshell::windowshell
