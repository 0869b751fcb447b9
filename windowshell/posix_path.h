#pragma once
// POSIX path texts taken apart and put together as strings, the way Python's
// posixpath does: no file is looked at and no link is followed, so the answer for
// a text is the same on every machine.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace appshell::windowshell::posix_path {

// Drops "." parts, repeated slashes and the trailing slash, and folds "x/.." away
// where a folder name comes before it; ".." at the root stays at the root. A path
// that begins with exactly two slashes keeps them. "" gives ".".
std::string normalize(std::string_view path);

// The parts one after the other with a slash between them; a part that begins with
// "/" starts over from it. Then normalized. No parts give ".".
std::string join(std::span<const std::string> parts);

// `parts` joined onto `current_folder` (the process's working folder, which the
// caller reads), normalized: an absolute path.
std::string resolve(std::span<const std::string> parts, std::string_view current_folder);

// Everything before the last slash, without its trailing slashes unless it is only
// slashes: "a/b/c" gives "a/b", "a/b/" gives "a/b", "/a" gives "/", "a" gives "".
std::string dirname(std::string_view path);

// Everything after the last slash: "a/b" gives "b", "a/b/" gives "". When `ext` is
// given and the name ends with it and is longer, the name without it.
std::string basename(std::string_view path, std::optional<std::string_view> ext = std::nullopt);

// The last dot of the name and what follows it, "" when the name has none or its
// only dots lead it: "a.tar.gz" gives ".gz", ".profile" gives "", "a." gives ".".
std::string extname(std::string_view path);

bool is_absolute(std::string_view path);

}  // namespace appshell::windowshell::posix_path
