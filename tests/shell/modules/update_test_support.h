#pragma once
// What the update tests share: a private temporary folder, running a real tool,
// whole files, base64 and a digest of a whole folder tree.
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/system/spawn.h"

namespace appshell::shell::testing {

namespace fs = std::filesystem;

class TempFolder {
 public:
  explicit TempFolder(const fs::path& under = fs::temp_directory_path()) {
    std::string pattern = (under / "update_test.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs `argv` (no shell) and answers its exit code, -1 when it could not run.
inline int run_tool(const std::vector<std::string>& argv) {
  const auto pid = spawn_program(argv[0], argv, SearchPath::Yes);
  if (!pid) return -1;
  const auto status = wait_for_exit(*pid);
  return status ? *status : -1;
}

inline std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_whole(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string to_base64(std::string_view bytes) {
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

// BLAKE2b of every entry below `root` in name order: its relative path, kind,
// permission bits and content (a link's target), so any change shows.
inline std::string tree_digest(const fs::path& root) {
  if (sodium_init() < 0) std::abort();
  if (!fs::is_directory(fs::symlink_status(root))) return "(no folder at " + root.string() + ")";
  std::vector<fs::path> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, 32);
  auto add = [&](std::string_view text) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>("\0"), 1);
  };
  for (const fs::path& entry : entries) {
    struct stat info {};
    ::lstat(entry.c_str(), &info);
    add(fs::relative(entry, root).string());
    add(std::to_string(info.st_mode));
    if (S_ISREG(info.st_mode)) add(read_whole(entry));
    if (S_ISLNK(info.st_mode)) add(fs::read_symlink(entry).string());
  }
  unsigned char digest[32];
  crypto_generichash_final(&state, digest, sizeof digest);
  return to_base64(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

}  // namespace appshell::shell::testing
