/*
 * Reads the XDG user-dirs file as data, with a size cap, and parses it line by line into a map
 * from key to folder. parse_user_dirs splits the text on newlines and hands each line to
 * parse_line. parse_line accepts only KEY = "value" with optional blanks, a $HOME or absolute
 * start, backslash escapes and an optional trailing comment.
 */
#include "windowshell/user_dirs.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace appshell::windowshell {

namespace {

constexpr std::string_view kBlanks = " \t\r";

bool key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The folder of one line, or none when the line is not of the file's form.
std::optional<std::pair<std::string, std::string>> parse_line(std::string_view line,
                                                              std::optional<std::string_view> home) {
  const std::size_t begin = line.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return std::nullopt;
  line.remove_prefix(begin);
  std::size_t key_end = 0;
  while (key_end < line.size() && key_char(line[key_end])) ++key_end;
  const std::string_view key = line.substr(0, key_end);
  // A key must be longer than "XDG_" plus "_DIR": "XDG__DIR" (8 characters) is refused and
  // "XDG_A_DIR" (9) passes.
  if (!key.starts_with("XDG_") || !key.ends_with("_DIR") || key.size() <= 8) return std::nullopt;
  line.remove_prefix(key_end);
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(kBlanks)));
  if (!line.starts_with('=')) return std::nullopt;
  line.remove_prefix(1);
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(kBlanks)));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  std::string folder;
  // $HOME counts only when followed by "/" or the closing quote; "$HOMEDIR" falls to the branch
  // below and is refused.
  if (line.starts_with("$HOME") && (line.size() > 5 && (line[5] == '/' || line[5] == '"'))) {
    if (!home) return std::nullopt;
    folder = *home;
    while (folder.ends_with('/')) folder.pop_back();  // "/" as home: no doubled slash
    line.remove_prefix(5);
  } else if (!line.starts_with('/')) {
    return std::nullopt;  // relative, or another variable: not the file's form
  }
  bool closed = false;
  std::size_t i = 0;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      closed = true;
      ++i;
      break;
    }
    if (c == '\\') {
      // A backslash as the last character has nothing to escape, so the line is refused.
      if (++i == line.size()) return std::nullopt;
      folder += line[i];
      continue;
    }
    // A shell would expand these; taken literally they would name another folder.
    if (c == '$' || c == '`' || c == '\0') return std::nullopt;
    folder += c;
  }
  if (!closed) return std::nullopt;
  const std::string_view rest = line.substr(i);
  const std::size_t after = rest.find_first_not_of(kBlanks);
  // Only blanks, or a comment starting with "#", may follow the closing quote.
  if (after != std::string_view::npos && rest[after] != '#') return std::nullopt;
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  // With home "/", a value of "$HOME" leaves folder empty after the slash trim, so it becomes "/".
  if (folder.empty()) folder = "/";
  return std::pair{std::string(key), std::move(folder)};
}

}  // namespace

UserFolders parse_user_dirs(std::string_view text, std::optional<std::string_view> home) {
  // An empty or relative home is treated as none, so "$HOME" lines are passed over rather than
  // made relative.
  if (home && (home->empty() || !home->starts_with('/'))) home.reset();
  UserFolders folders;
  while (!text.empty()) {
    const std::size_t end = std::min(text.size(), text.find('\n'));
    if (auto entry = parse_line(text.substr(0, end), home)) folders[entry->first] = std::move(entry->second);
    // end + 1 steps past the newline; on a last line without one, min clamps the step so that text
    // ends up empty.
    text.remove_prefix(std::min(text.size(), end + 1));
  }
  return folders;
}

Result<std::optional<std::string>> read_user_dirs_file(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return std::optional<std::string>{};
  if (error) return Error{"cannot read " + path + ": " + error.message()};
  if (!std::filesystem::is_regular_file(status)) return Error{"cannot read " + path + ": not a regular file"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path};
  // Reading one byte past the limit tells a file of exactly kUserDirsFileLimit bytes from a larger
  // one.
  std::string text(kUserDirsFileLimit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return Error{"cannot read " + path};
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kUserDirsFileLimit)
    return Error{path + " is larger than " + std::to_string(kUserDirsFileLimit) + " bytes"};
  return std::optional<std::string>{std::move(text)};
}

}  // namespace appshell::windowshell
