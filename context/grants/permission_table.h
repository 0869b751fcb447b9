#pragma once
// The permission table: the module catalogue and the resolved command grants that
// bound which module commands a page may call. Built once at start-up, read-only after.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "context/grants/permission_catalogue.h"
#include "context/grants/wildcard_pattern.h"

namespace appshell::context {

// Pages of the shell's own origin, appshell://localhost.
struct LocalOrigin {
  friend bool operator==(const LocalOrigin&, const LocalOrigin&) = default;
};

// Pages of other addresses; the grant admits those whose whole address matches.
struct RemoteOrigin {
  WildcardPattern addressPattern;
  friend bool operator==(const RemoteOrigin&, const RemoteOrigin&) = default;
};

using GrantOrigin = std::variant<LocalOrigin, RemoteOrigin>;

struct CommandGrant {
  std::vector<WildcardPattern> windowPatterns;
  std::vector<WildcardPattern> webviewPatterns;
  GrantOrigin originKind;
  std::optional<std::uint64_t> scopeId;  // selects an entry of `commandScopes`
  friend bool operator==(const CommandGrant&, const CommandGrant&) = default;
};

struct ScopeEntries {
  std::vector<ScopeEntry> allow;
  std::vector<ScopeEntry> deny;
};

// By command key, "plugin:" + module + "|" + command; every list is non-empty.
using CommandGrants = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct PermissionTable {
  PermissionManifests manifests;
  CommandGrants grants;
  CommandGrants denials;  // refused even where granted
  std::map<std::uint64_t, ScopeEntries> commandScopes;
  std::map<std::string, ScopeEntries, std::less<>> globalScopes;  // by module name
};

// The catalogue first, then the grants, then the (empty) denial and scope maps. A
// window pattern that does not compile ends the process; the stored ones all do.
PermissionTable build_permission_table();

}  // namespace appshell::context
