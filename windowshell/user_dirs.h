#pragma once
// The user's own folders (music, documents, downloads, …) as the XDG user-dirs file
// (`$XDG_CONFIG_HOME/user-dirs.dirs`) names them. The file is written for a shell to
// source; it is read here as data, never run: a line counts only in the file's own
// form, XDG_NAME_DIR="$HOME/..." or XDG_NAME_DIR="/...", with backslash escapes.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace appshell::windowshell {

using UserFolders = std::map<std::string, std::string, std::less<>>;

// The folders of the file's `text`, by key ("XDG_MUSIC_DIR"); a later line for a key
// wins, as it would in the shell. Lines of any other form are passed over, and so
// are values that a shell would expand further ("$" or "`" past the $HOME
// prefix); without `home`, so are the "$HOME" ones. Trailing slashes are dropped.
UserFolders parse_user_dirs(std::string_view text, std::optional<std::string_view> home);

inline constexpr std::string_view kUserDirsFileName = "user-dirs.dirs";
inline constexpr std::size_t kUserDirsFileLimit = 64 * 1024;

// The text of the file at `path`; none when there is no such file. A file larger
// than kUserDirsFileLimit, or one that cannot be read, is an error naming it.
Result<std::optional<std::string>> read_user_dirs_file(const std::string& path);

}  // namespace appshell::windowshell
