#pragma once
// Finding the user's and the application's folders by a platform's rules (the
// directories of its target table). The facts of the process (environment, files,
// the program's path) are given to the function, so that every rule can be tried
// with the values of any machine.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "windowshell/directory_rule.h"
#include "windowshell/target_platform.h"

namespace appshell::windowshell {

struct DirectoryFacts {
  // The value of an environment variable; none when it is not set.
  std::function<std::optional<std::string>(std::string_view name)> environment;
  // The text of the user-dirs file at a path (read_user_dirs_file's answer).
  std::function<Result<std::optional<std::string>>(const std::string& path)> read_user_dirs;
  std::string executable;  // the running program's path; empty when unknown
  std::string identifier;  // the application's bundle identifier
};

// "Audio", "AppConfig", …: the page's name of the folder.
std::string_view base_directory_name(BaseDirectory kind);

// The folder of `kind` by `platform`'s rule, or the error text that says why there
// is none: the platform has no such folder, or a variable or entry it needs is not
// set. Folders are put together as texts; nothing is created or looked at.
Result<std::string> resolve_base_directory(BaseDirectory kind, const TargetPlatform& platform,
                                           const DirectoryFacts& facts);

// This process's facts: its environment, the file system and /proc/self/exe.
DirectoryFacts process_directory_facts(std::string identifier);

}  // namespace appshell::windowshell
