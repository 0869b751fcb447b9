#include "shell/modules/update_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/os_error.h"
#include "shell/modules/update_inflater.h"

namespace appshell::shell {
namespace {

namespace fs = std::filesystem;

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

Error archive_failure(archive* handle, std::string_view what) {
  const char* text = archive_error_string(handle);
  return Error{std::string(what) + ": " + (text ? text : "unknown archive error")};
}

Error refused(std::string_view name, std::string_view why) {
  return Error{"The update archive entry \"" + std::string(name) + "\" is refused: " + std::string(why)};
}

// The components of an archive path with "." and empty ones left out; none when
// the path is absolute or climbs with "..".
std::optional<std::vector<std::string_view>> components_of(std::string_view path) {
  if (path.starts_with('/')) return std::nullopt;
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// The path below the extraction folder: the archive path without its first component.
std::optional<std::string> place_of(std::string_view path) {
  std::optional<std::vector<std::string_view>> parts = components_of(path);
  if (!parts) return std::nullopt;
  std::string place;
  for (std::size_t i = 1; i < parts->size(); ++i) {
    if (!place.empty()) place += '/';
    place += (*parts)[i];
  }
  return place;
}

class Extraction {
 public:
  explicit Extraction(fs::path root) : root_(std::move(root)) {}

  // Whether writing at `place` (or linking to it) stays inside the folder: none of
  // its folders may be a symbolic link that an earlier entry made. Folders
  // already seen are not looked at again; a folder stays one, since no entry may
  // replace what exists (ARCHIVE_EXTRACT_NO_OVERWRITE).
  // The last component is not looked at: an entry never replaces what exists, and
  // a link target is checked on its own.
  bool stays_inside(const std::string& place) {
    for (std::size_t end = place.find('/'); end != std::string::npos; end = place.find('/', end + 1)) {
      const std::string prefix = place.substr(0, end);
      if (known_folders_.contains(prefix)) continue;
      struct stat info {};
      if (::lstat((root_ / prefix).c_str(), &info) != 0) return true;  // nothing deeper exists yet
      if (S_ISLNK(info.st_mode)) return false;
      if (!S_ISDIR(info.st_mode)) return true;  // writing below a file fails by itself
      known_folders_.insert(prefix);
    }
    return true;
  }

  // Readies `entry` to be written inside the folder: true, or false for the entry
  // of the bundle folder itself, which is the extraction folder.
  Result<bool> prepare(archive_entry* entry) {
    const char* raw = archive_entry_pathname(entry);
    const std::string name = raw ? raw : "";
    const mode_t type = archive_entry_filetype(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    if (!hardlink && type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
      return refused(name, "only folders, files and links may be installed");
    }
    const std::optional<std::string> place = place_of(name);
    if (!place) return refused(name, "its path leads outside the bundle");
    if (!stays_inside(*place)) return refused(name, "its path passes through a symbolic link");
    // What an earlier entry made is never replaced or written through; a folder
    // may be named again.
    if (!written_.insert(*place).second && (type != AE_IFDIR || hardlink)) {
      return refused(name, "an earlier entry has the same path");
    }
    if (hardlink) {
      const std::optional<std::string> target = place_of(hardlink);
      if (!target || target->empty()) return refused(name, "its link target lies outside the bundle");
      struct stat info {};
      if (!stays_inside(*target) || (::lstat((root_ / *target).c_str(), &info) == 0 && S_ISLNK(info.st_mode))) {
        return refused(name, "its link target passes through a symbolic link");
      }
      archive_entry_set_hardlink(entry, (root_ / *target).c_str());
    }
    if (place->empty()) {
      if (type == AE_IFDIR && !hardlink) {
        top_mode_ = archive_entry_perm(entry) & 0777;
        return false;
      }
      return refused(name, "nothing is left of its path once the bundle folder is dropped");
    }
    archive_entry_set_pathname(entry, (root_ / *place).c_str());
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
    return true;
  }

  // The bundle folder's own bits, given last so that a read-only one still gets
  // its contents first; without an entry for it, what a new folder usually gets.
  Result<void> finish() const {
    if (::chmod(root_.c_str(), top_mode_.value_or(0755)) != 0) return Error{os_error_text(errno)};
    return {};
  }

 private:
  std::optional<mode_t> top_mode_;
  fs::path root_;
  std::unordered_set<std::string> known_folders_;
  std::unordered_set<std::string> written_;
};

Result<void> copy_data(archive* reader, archive* writer) {
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return {};
    if (status < ARCHIVE_WARN) return archive_failure(reader, "Failed to read the update archive");
    if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
      return archive_failure(writer, "Failed to write the update");
    }
  }
}

Result<void> extract(std::span<const std::uint8_t> bytes, const fs::path& folder) {
  std::error_code error;
  const fs::path root = fs::canonical(folder, error);
  if (error) return Error{error.message()};

  Reader reader(archive_read_new(), archive_read_free);
  Writer writer(archive_write_disk_new(), archive_write_free);
  if (!reader || !writer) return Error{"Out of memory for the update archive"};
  archive_read_support_format_tar(reader.get());
  // Owners are not restored: the files belong to whoever installs.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
  UpdateInflater inflater(bytes);
  int opened = ARCHIVE_OK;
  if (inflater.started()) {
    opened = inflater.open(reader.get());
  } else {
    archive_read_support_filter_gzip(reader.get());
    opened = archive_read_open_memory(reader.get(), bytes.data(), bytes.size());
  }
  if (opened != ARCHIVE_OK) return archive_failure(reader.get(), "Failed to read the update archive");

  Extraction extraction(root);
  std::size_t entries = 0;
  for (archive_entry* entry = nullptr;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN) return archive_failure(reader.get(), "Failed to read the update archive");
    ++entries;
    const Result<bool> prepared = extraction.prepare(entry);
    if (!prepared) return Error{prepared.error()};
    if (!*prepared) continue;
    if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
      return archive_failure(writer.get(), "Failed to write the update");
    }
    if (archive_entry_size(entry) > 0 && !archive_entry_hardlink(entry)) {
      if (Result<void> copied = copy_data(reader.get(), writer.get()); !copied) return copied;
    }
    if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
      return archive_failure(writer.get(), "Failed to write the update");
    }
  }
  if (entries == 0) return Error{"The update archive holds no files"};
  // Folder permissions and times are set last, once nothing more is written inside.
  if (archive_write_close(writer.get()) < ARCHIVE_WARN) return archive_failure(writer.get(), "Failed to write the update");
  return extraction.finish();
}

}  // namespace

Result<void> extract_update_archive(std::span<const std::uint8_t> archive, const fs::path& folder) {
  Result<void> extracted = extract(archive, folder);
  if (!extracted) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  return extracted;
}

}  // namespace appshell::shell
