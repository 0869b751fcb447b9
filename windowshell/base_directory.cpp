/*
 * Turns a folder kind into a path by following the platform's rule table; paths are only built as
 * text. resolve_base_directory finds the kind's rule and gives it to a Resolver. The Resolver acts
 * on the rule's source: a path under home, an environment variable, the user-dirs file in the
 * Config folder, the program's bundle, or another kind's folder plus a relative part. Rules that
 * point at other kinds recurse, and a depth count turns a cycle into an error.
 * process_directory_facts collects the live environment, the file reader and the program's path
 * for the Resolver to read.
 */
#include "windowshell/base_directory.h"

#include <array>
#include <cstdlib>

#include "base/system/syscalls.h"
#include "windowshell/user_dirs.h"

namespace appshell::windowshell {

namespace {

// Indexed by the kind minus kFirstBaseDirectory, so the order must follow the enum;
// base_directory_name answers "unknown" outside this range.
constexpr std::array<std::string_view, kLastBaseDirectory> kNames = {
    "Audio",     "Cache",     "Config",   "Data",         "LocalData", "Document", "Download", "Picture",
    "Public",    "Video",     "Resource", "Temp",         "AppConfig", "AppData",  "AppLocalData",
    "AppCache",  "AppLog",    "Desktop",  "Executable",   "Font",      "Home",     "Runtime",  "Template"};

// Rules refer to other rules (kBelow); the tables are shallow, so a deeper chain is a
// table fault, answered rather than followed for ever.
constexpr int kDepthLimit = 4;

// Adds a slash only when the folder lacks one, so below("/home/a", "x") and below("/home/a/", "x")
// both give "/home/a/x"; an empty part leaves the folder unchanged.
std::string below(std::string folder, std::string_view part) {
  if (part.empty()) return folder;
  if (!folder.ends_with('/')) folder += '/';
  folder += part;
  return folder;
}

const DirectoryRule* find_rule(const TargetPlatform& platform, BaseDirectory kind) {
  for (const DirectoryRule& rule : platform.directories)
    if (rule.kind == kind) return &rule;
  return nullptr;
}

// Finds a folder; its errors are the reason alone, which resolve_base_directory puts
// after the name of the folder that was asked for.
class Resolver {
 public:
  Resolver(const TargetPlatform& platform, const DirectoryFacts& facts) : platform_(platform), facts_(facts) {}

  Result<std::string> folder(const DirectoryRule& rule, int depth) {
    // Each step through base_folder adds one to depth, so a chain of five rules that refer onward
    // ends with this error instead of recursing for ever.
    if (depth > kDepthLimit) return Error{"its rule refers too deep"};
    Result<std::string> found = source_folder(rule, depth);
    if (!found || !rule.app_folder) return found;
    const std::string& id = facts_.identifier;
    // The identifier is one folder name; anything else would lead out of the folder.
    if (id.empty() || id == "." || id == ".." || id.find('/') != std::string::npos || id.find('\0') != std::string::npos)
      return Error{"the bundle identifier \"" + id + "\" is not a folder name"};
    // For example, "/home/a/.config" with identifier "app.id" and app_relative "logs" gives
    // "/home/a/.config/app.id/logs".
    return below(below(std::move(*found), id), rule.app_relative);
  }

 private:
  Result<std::string> base_folder(BaseDirectory kind, int depth) {
    const DirectoryRule* rule = find_rule(platform_, kind);
    if (rule == nullptr)
      return Error{"there is no " + std::string(base_directory_name(kind)) + " folder on " + std::string(platform_.platform)};
    return folder(*rule, depth + 1);
  }

  Result<std::string> source_folder(const DirectoryRule& rule, int depth) {
    switch (rule.source) {
      case DirectorySource::kUnderHome:
        return under_home(rule);
      // An absolute variable comes first, then the path under home, then the fixed path; the error
      // comes only when none of them applies.
      case DirectorySource::kVariable: {
        if (auto value = absolute_variable(rule.name)) return *value;
        if (rule.home_relative) return under_home(rule);
        if (!rule.fixed.empty()) return std::string(rule.fixed);
        return Error{"$" + std::string(rule.name) + " is not set to an absolute path"};
      }
      case DirectorySource::kUserFolder:
        return user_folder(rule, depth);
      case DirectorySource::kBundle: {
        if (facts_.executable.empty()) return Error{"the program's path is not known"};
        auto bundle = installed_bundle_path(facts_.executable, platform_);
        // installed_bundle_path answers nothing when the program does not sit inside a bundle.
        if (!bundle) return Error{facts_.executable + " is in no bundle"};
        return below(bundle->string(), rule.relative);
      }
      case DirectorySource::kBelow: {
        Result<std::string> base = base_folder(rule.base, depth);
        if (!base) return base;
        return below(std::move(*base), rule.relative);
      }
    }
    return Error{"its rule is not known"};
  }

  std::optional<std::string> absolute_variable(std::string_view variable) const {
    if (!facts_.environment) return std::nullopt;
    std::optional<std::string> value = facts_.environment(variable);
    // A relative value is not a folder by the XDG rules: it is passed over.
    if (!value || !value->starts_with('/')) return std::nullopt;
    return value;
  }

  Result<std::string> under_home(const DirectoryRule& rule) const {
    std::optional<std::string> home = absolute_variable("HOME");
    if (!home) return Error{"$HOME is not set to an absolute path"};
    return below(std::move(*home), rule.home_relative.value_or(""));
  }

  // The user-dirs file is read from the resolved Config folder, so a failure to find Config also
  // fails this folder.
  Result<std::string> user_folder(const DirectoryRule& rule, int depth) {
    Result<std::string> config = base_folder(BaseDirectory::kConfig, depth);
    if (!config) return config;
    const std::string path = below(std::move(*config), kUserDirsFileName);
    Result<std::optional<std::string>> text =
        facts_.read_user_dirs ? facts_.read_user_dirs(path) : Result<std::optional<std::string>>(std::nullopt);
    // A read error ends the lookup at once; only a file that is absent, or lacks the entry, falls
    // back to the path under home.
    if (!text) return Error{text.error()};
    if (*text) {
      const std::optional<std::string> home = absolute_variable("HOME");
      const UserFolders folders = parse_user_dirs(**text, home ? std::optional<std::string_view>(*home) : std::nullopt);
      if (auto found = folders.find(rule.name); found != folders.end()) return found->second;
    }
    if (rule.home_relative) return under_home(rule);
    return Error{std::string(rule.name) + " is not set in " + path};
  }

  const TargetPlatform& platform_;
  const DirectoryFacts& facts_;
};

}  // namespace

std::string_view base_directory_name(BaseDirectory kind) {
  const int index = static_cast<int>(kind) - kFirstBaseDirectory;
  if (index < 0 || index >= static_cast<int>(kNames.size())) return "unknown";
  return kNames[static_cast<std::size_t>(index)];
}

Result<std::string> resolve_base_directory(BaseDirectory kind, const TargetPlatform& platform,
                                           const DirectoryFacts& facts) {
  const std::string name(base_directory_name(kind));
  const DirectoryRule* rule = find_rule(platform, kind);
  if (rule == nullptr) return Error{"no " + name + " folder on " + std::string(platform.platform)};
  Result<std::string> folder = Resolver(platform, facts).folder(*rule, 0);
  // Resolver errors carry only the reason, so this gives, for example, "no Cache folder: $HOME is
  // not set to an absolute path".
  if (!folder) return Error{"no " + name + " folder: " + folder.error()};
  return folder;
}

DirectoryFacts process_directory_facts(std::string identifier) {
  DirectoryFacts facts;
  facts.environment = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    // A variable set to empty text counts as not set.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
  facts.read_user_dirs = read_user_dirs_file;
  // When the link cannot be read, executable stays empty, and bundle rules then answer "the
  // program's path is not known".
  if (Result<std::string> executable = read_link("/proc/self/exe")) facts.executable = std::move(*executable);
  facts.identifier = std::move(identifier);
  return facts;
}

}  // namespace appshell::windowshell
