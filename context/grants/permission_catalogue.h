#pragma once
// The catalogue of module permission manifests: for each module of the window shell
// the permissions it defines, its permission sets and its default permission. It
// explains the command grants but is never consulted when a call is checked.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace appshell::context {

// A place a command may touch; `path` starts with a base-directory variable
// ("$HOME", "$HOME/*", "$HOME/**").
struct ScopeEntry {
  std::string path;
  friend bool operator==(const ScopeEntry&, const ScopeEntry&) = default;
};

// One permission: commands it allows or denies, or places it opens up.
struct PermissionRule {
  std::string identifier;
  std::vector<std::string> allowedCommands;
  std::vector<std::string> deniedCommands;
  std::optional<std::string> description;
  std::optional<std::vector<ScopeEntry>> scopeAllow;
  std::optional<std::vector<ScopeEntry>> scopeDeny;
  std::optional<std::vector<std::string>> platforms;  // target platforms the rule is limited to
  std::optional<std::uint64_t> version;               // positive when present
};

// A permission set, or a manifest's default permission (identifier "default").
struct PermissionGroup {
  std::string identifier;
  std::string description;
  // Identifiers of the same manifest; qualified identifiers in the "core" manifest.
  std::vector<std::string> members;
};

struct PermissionManifest {
  std::optional<PermissionGroup> defaultPermission;
  std::map<std::string, PermissionRule, std::less<>> permissions;
  std::map<std::string, PermissionGroup, std::less<>> permissionSets;
  std::optional<nlohmann::json> globalScopeSchema;
};

// By manifest key: "core", "core:app", ... for the built-in modules, the module's
// own name for an extension module.
using PermissionManifests = std::map<std::string, PermissionManifest, std::less<>>;

// Expands the modules' command lists into the 18 manifests.
PermissionManifests build_permission_catalogue();

// Lookups; both find nothing for an unknown key or identifier.
const PermissionManifest* find_manifest(const PermissionManifests& manifests, std::string_view key);

using PermissionEntry = std::variant<const PermissionRule*, const PermissionGroup*>;
// "default" gives the default permission; any other identifier a rule or a set.
std::optional<PermissionEntry> find_permission(const PermissionManifest& manifest,
                                               std::string_view identifier);

// "core:window:default" -> {"core:window", "default"}: split at the last colon, since
// the keys of the built-in modules hold a colon themselves. Nothing without a colon.
struct QualifiedIdentifier {
  std::string_view manifestKey;
  std::string_view identifier;
};
std::optional<QualifiedIdentifier> split_qualified_identifier(std::string_view qualified);

// The module name used in command keys: the manifest key without "core:".
std::string_view module_name_of(std::string_view manifestKey);

// "plugin:" + module + "|" + command.
std::string command_key(std::string_view module, std::string_view command);

// "allow-" + command with every "_" turned into "-" (and "deny-" likewise).
std::string allow_rule_identifier(std::string_view command);
std::string deny_rule_identifier(std::string_view command);

// The module's commands, in byte order: the names that its allow/deny pairs cover.
std::vector<std::string> module_commands(const PermissionManifest& manifest);

// What a qualified identifier amounts to. Commands are given as command keys, each
// once, in the order in which the expansion reaches them; likewise the scope entries.
struct PermissionExpansion {
  std::vector<std::string> allowedCommands;
  std::vector<std::string> deniedCommands;
  std::vector<ScopeEntry> scopeAllow;
  std::vector<ScopeEntry> scopeDeny;
};

// Nothing when the identifier names no manifest, rule, set or default permission.
// Sets and defaults stand for their members; a rule's entries that name no command
// of its module allow or deny nothing.
std::optional<PermissionExpansion> expand_permission(const PermissionManifests& manifests,
                                                     std::string_view qualified);

}  // namespace appshell::context
