#pragma once
// File reading and writing shared by the build tools (header-only: the tools
// are separate programs).
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace appshell::tools {

// Reads the whole file at `path` into `out` (a std::string or a byte vector);
// false when it cannot be opened or read.
template <typename Bytes>
bool read_whole_file(const std::filesystem::path& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;  // e.g. a folder, which opens but cannot be read
  }
  return !in.bad();
}

// Writes a generated file: its folder is made if missing, the text goes to
// `path` + ".tmp", which then replaces `path`, so a reader never sees half a
// file. A file that already holds exactly `content` is left alone (not even
// touched), so that nothing built from it is built again. Gives the empty
// text on success, else what went wrong (the .tmp file is removed).
inline std::string write_generated_file(const std::filesystem::path& path, std::string_view content) {
  namespace fs = std::filesystem;
  std::string old;
  if (read_whole_file(path, old) && old == content) return {};
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return "cannot make the folder " + path.parent_path().string() + ": " + ec.message();
  }
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    file.close();
    if (!file) {
      fs::remove(tmp, ec);
      return "cannot write " + tmp.string();
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    const std::string message = "cannot rename " + tmp.string() + " to " + path.string() + ": " + ec.message();
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return message;
  }
  return {};
}

}  // namespace appshell::tools
