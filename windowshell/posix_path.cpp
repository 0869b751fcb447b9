/*
 * Pure string work on POSIX paths. normalize splits a path at its slashes into a stack of parts
 * and rebuilds it. join and resolve first concatenate their parts with the local joined helper,
 * then normalize the text. dirname, basename and extname cut at the last slash without
 * normalizing.
 */
#include "windowshell/posix_path.h"

#include <vector>

namespace appshell::windowshell::posix_path {

std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  // leading counts the slashes rebuilt in front: one for an absolute path, two for exactly "//",
  // and one again for three or more.
  std::size_t leading = path.starts_with('/') ? 1 : 0;
  // POSIX leaves the meaning of exactly two leading slashes to the system, so they stay.
  if (path.starts_with("//") && !path.starts_with("///")) leading = 2;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The loop reads one part past the last slash, so the final part is read and start ends at
  // size+1. For example, "a/./b/../c/" pushes a and b, pops b at "..", pushes c, and gives "a/c".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      parts.push_back(part);
    } else if (!parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (leading == 0) {
      parts.push_back(part);  // a relative path keeps the ".." it cannot fold
    }
  }
  std::string out(leading, '/');
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out.empty() ? "." : out;
}

namespace {

// A part that starts with "/" replaces everything before it, so {"a", "/b", "c"} gives "/b/c". A
// slash is added only when out does not already end with one.
std::string joined(std::string out, std::span<const std::string> parts) {
  for (const std::string& part : parts) {
    if (part.starts_with('/')) {
      out = part;
    } else if (out.empty() || out.ends_with('/')) {
      out += part;
    } else {
      out += '/';
      out += part;
    }
  }
  return out;
}

}  // namespace

std::string join(std::span<const std::string> parts) { return normalize(joined({}, parts)); }

std::string resolve(std::span<const std::string> parts, std::string_view current_folder) {
  return normalize(joined(std::string(current_folder), parts));
}

std::string dirname(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  std::string_view head = path.substr(0, slash + 1);
  // A head made only of slashes is a root and is kept whole: "/a" gives "/" and "//a" gives "//".
  if (head.find_first_not_of('/') == std::string_view::npos) return std::string(head);
  while (head.ends_with('/')) head.remove_suffix(1);
  return std::string(head);
}

std::string basename(std::string_view path, std::optional<std::string_view> ext) {
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) name.remove_suffix(ext->size());
  return std::string(name);
}

std::string extname(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < name_start) return {};
  // Dots that only lead the name ("..", ".profile") mark a hidden name, not an extension.
  if (path.substr(name_start, dot - name_start).find_first_not_of('.') == std::string_view::npos) return {};
  return std::string(path.substr(dot));
}

bool is_absolute(std::string_view path) { return path.starts_with('/'); }

}  // namespace appshell::windowshell::posix_path
