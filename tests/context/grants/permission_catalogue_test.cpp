/*
 * Tests the permission catalogue from build_permission_catalogue, a map from manifest key to a
 * manifest of commands, permission rules, permission sets and an optional default permission,
 * walked in key order. The catalogue is built once and shared. The tests pin the counts for each
 * module and the totals, and the shape every rule and set must keep. They check that manifests,
 * permissions and qualified identifiers are looked up by exact name. They also check what
 * expand_permission reaches from a qualified identifier: the allowed and denied command keys in
 * the order reached, and the file scope entries.
 */
#include "context/grants/permission_catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appshell::context {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;
using testing::UnorderedElementsAreArray;

const PermissionManifests& catalogue() {
  // Built on first use and kept for the run, so every test reads the same manifests.
  static const PermissionManifests manifests = build_permission_catalogue();
  return manifests;
}

// Turns bare command names into the full keys that command_key forms for a module name, keeping
// their order.
std::vector<std::string> keys(std::string_view module, const std::vector<std::string>& commands) {
  std::vector<std::string> out;
  for (const std::string& command : commands) out.push_back(command_key(module, command));
  return out;
}

// One expected row per manifest, in the catalogue's iteration order.
struct ManifestCounts {
  const char* key;
  std::size_t commands;
  std::size_t rules;
  std::size_t sets;
  int defaultMembers;  // -1: no default permission
};

TEST(PermissionCatalogue, HoldsTheModulesInKeyOrderWithTheirCounts) {
  // The rows are in key order: core sorts before core:app, and window-state comes last. Most
  // modules have two rules per command, as core:app has 15 commands and 30 rules, while dialog and
  // fs carry more; only fs has permission sets.
  const ManifestCounts expected[] = {
      {"core", 0, 0, 0, 9},           {"core:app", 15, 30, 0, 8},
      {"core:event", 4, 8, 0, 4},     {"core:image", 5, 10, 0, 5},
      {"core:menu", 22, 44, 0, 22},   {"core:path", 8, 16, 0, 8},
      {"core:resources", 1, 2, 0, 1}, {"core:tray", 12, 24, 0, 12},
      {"core:webview", 18, 36, 0, 4}, {"core:window", 78, 156, 0, 28},
      {"dialog", 3, 10, 0, 3},        {"fs", 27, 140, 151, 3},
      {"oauth", 2, 4, 0, -1},         {"os", 8, 16, 0, 7},
      {"process", 2, 4, 0, 2},        {"shell", 5, 10, 0, 1},
      {"updater", 4, 8, 0, 4},        {"window-state", 3, 6, 0, 3},
  };
  ASSERT_EQ(catalogue().size(), std::size(expected));
  // Walks the catalogue alongside the rows, so a missing, extra or reordered manifest shows up as
  // a key mismatch.
  auto manifest = catalogue().begin();
  std::size_t commands = 0, rules = 0, sets = 0;
  for (const ManifestCounts& want : expected) {
    SCOPED_TRACE(want.key);
    EXPECT_EQ(manifest->first, want.key);
    EXPECT_EQ(module_commands(manifest->second).size(), want.commands);
    EXPECT_EQ(manifest->second.permissions.size(), want.rules);
    EXPECT_EQ(manifest->second.permissionSets.size(), want.sets);
    const auto& defaults = manifest->second.defaultPermission;
    // A module without a default permission is reported as -1, so oauth's row expects none.
    EXPECT_EQ(defaults ? static_cast<int>(defaults->members.size()) : -1, want.defaultMembers);
    EXPECT_FALSE(manifest->second.globalScopeSchema.has_value());
    commands += module_commands(manifest->second).size();
    rules += manifest->second.permissions.size();
    sets += manifest->second.permissionSets.size();
    ++manifest;
  }
  // The sums over all 18 modules: 217 commands, the same total the grant tests use, 524 rules, and
  // 151 sets, all of them in fs.
  EXPECT_EQ(commands, 217u);
  EXPECT_EQ(rules, 524u);
  EXPECT_EQ(sets, 151u);
}

TEST(PermissionCatalogue, RulesCarryOnlyIdentifierCommandsAndFileScopes) {
  std::size_t scopeRules = 0, scopeEntries = 0;
  for (const auto& [key, manifest] : catalogue()) {
    for (const auto& [identifier, rule] : manifest.permissions) {
      SCOPED_TRACE(key + ":" + identifier);
      // Each rule is stored under its own identifier; no rule is named default, which lives in
      // defaultPermission instead; and no name is both a rule and a set.
      EXPECT_EQ(rule.identifier, identifier);
      EXPECT_NE(identifier, "default");
      EXPECT_FALSE(manifest.permissionSets.contains(identifier));
      // Only identifiers, commands and file scopes are set; description, scope denial, platforms
      // and version are all absent.
      EXPECT_FALSE(rule.description || rule.scopeDeny || rule.platforms || rule.version);
      // Scope rules occur only in fs, are named scope-something, and allow or deny no commands;
      // the 75 of them hold 145 entries in all.
      if (rule.scopeAllow) {
        EXPECT_EQ(key, "fs");
        EXPECT_TRUE(identifier.starts_with("scope-"));
        EXPECT_TRUE(rule.allowedCommands.empty() && rule.deniedCommands.empty());
        ++scopeRules;
        scopeEntries += rule.scopeAllow->size();
      }
    }
    for (const auto& [identifier, set] : manifest.permissionSets) {
      EXPECT_EQ(set.identifier, identifier);
      EXPECT_EQ(set.description, "");
      EXPECT_NE(identifier, "default");
    }
  }
  EXPECT_EQ(scopeRules, 75u);
  EXPECT_EQ(scopeEntries, 145u);
}

TEST(PermissionCatalogue, DefaultLookupFindsTheDefaultPermissionExceptInOauth) {
  for (const auto& [key, manifest] : catalogue()) {
    SCOPED_TRACE(key);
    // Looking up default succeeds in every module except oauth, which has no default permission,
    // and answers the PermissionGroup alternative of the result.
    const auto found = find_permission(manifest, "default");
    if (key == "oauth") {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    ASSERT_TRUE(found.has_value());
    const auto* group = std::get_if<const PermissionGroup*>(&*found);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ((*group)->identifier, "default");
    EXPECT_EQ((*group)->description, "");
  }
}

TEST(PermissionCatalogue, DefaultMembersKeepTheirStoredOrder) {
  // Members keep their stored order. Core's default lists qualified identifiers of other
  // manifests, while dialog, fs and core:app list their own local names.
  EXPECT_THAT(find_manifest(catalogue(), "core")->defaultPermission->members,
              ElementsAre("core:path:default", "core:event:default", "core:window:default",
                          "core:webview:default", "core:app:default", "core:image:default",
                          "core:resources:default", "core:menu:default", "core:tray:default"));
  EXPECT_THAT(find_manifest(catalogue(), "dialog")->defaultPermission->members,
              ElementsAre("allow-message", "allow-save", "allow-open"));
  EXPECT_THAT(find_manifest(catalogue(), "fs")->defaultPermission->members,
              ElementsAre("create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"));
  const auto& app = find_manifest(catalogue(), "core:app")->defaultPermission->members;
  ASSERT_EQ(app.size(), 8u);
  EXPECT_EQ(app.front(), "allow-version");
  EXPECT_EQ(app[2], "allow-appshell-version");
}

TEST(PermissionCatalogue, LookupsOfUnknownNamesFindNothing) {
  // Manifests are found only by their full key: window is stored as core:window, and core: with an
  // empty tail names nothing.
  EXPECT_EQ(find_manifest(catalogue(), "window"), nullptr);
  EXPECT_EQ(find_manifest(catalogue(), "core:"), nullptr);
  const PermissionManifest& window = *find_manifest(catalogue(), "core:window");
  EXPECT_FALSE(find_permission(window, "allow-fly").has_value());
  // Permission names are compared exactly, so the underscore spelling of allow-set-title is not
  // found.
  EXPECT_FALSE(find_permission(window, "allow_set_title").has_value());
  EXPECT_TRUE(find_permission(window, "allow-set-title").has_value());
  // oauth:default fails because oauth has no default. An unqualified or empty name has no manifest
  // part, and the remaining names point to a missing manifest or permission.
  for (const char* qualified : {"oauth:default", "window:default", "core:window:allow-fly", "default", ""}) {
    EXPECT_FALSE(expand_permission(catalogue(), qualified).has_value()) << qualified;
  }
}

TEST(PermissionCatalogue, QualifiedIdentifiersSplitAtTheLastColon) {
  // The split happens at the last colon, so core:window:default gives manifest core:window and
  // identifier default, and a name without a colon gives nothing.
  const auto window = split_qualified_identifier("core:window:default");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->manifestKey, "core:window");
  EXPECT_EQ(window->identifier, "default");
  const auto fs = split_qualified_identifier("fs:allow-home-read");
  ASSERT_TRUE(fs);
  EXPECT_EQ(fs->manifestKey, "fs");
  EXPECT_EQ(fs->identifier, "allow-home-read");
  EXPECT_FALSE(split_qualified_identifier("default"));
}

struct ExpansionCase {
  const char* qualified;
  std::vector<std::string> allowed;  // command keys, in the order reached
  std::vector<std::string> denied;
  std::vector<std::string> scopes;
};

void PrintTo(const ExpansionCase& c, std::ostream* os) { *os << c.qualified; }

class Expansion : public testing::TestWithParam<ExpansionCase> {};

TEST_P(Expansion, AllowsDeniesAndReaches) {
  const ExpansionCase& c = GetParam();
  const auto expansion = expand_permission(catalogue(), c.qualified);
  ASSERT_TRUE(expansion.has_value()) << c.qualified;
  EXPECT_THAT(expansion->allowedCommands, ElementsAreArray(c.allowed));
  EXPECT_THAT(expansion->deniedCommands, ElementsAreArray(c.denied));
  std::vector<std::string> scopes;
  for (const ScopeEntry& entry : expansion->scopeAllow) scopes.push_back(entry.path);
  EXPECT_THAT(scopes, ElementsAreArray(c.scopes));
  // None of these cases reaches a denied scope.
  EXPECT_THAT(expansion->scopeDeny, IsEmpty());
}

// The three dialog permissions allow-ask, allow-confirm and allow-message, and their deny forms,
// all reach this single command key.
const std::vector<std::string> kDialogMessage = {"plugin:dialog|message"};
const std::vector<std::string> kReadAll =
    keys("fs", {"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
                "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch"});

INSTANTIATE_TEST_SUITE_P(
    Catalogue, Expansion,
    testing::Values(
        ExpansionCase{"dialog:allow-ask", kDialogMessage, {}, {}},
        ExpansionCase{"dialog:allow-confirm", kDialogMessage, {}, {}},
        ExpansionCase{"dialog:allow-message", kDialogMessage, {}, {}},
        ExpansionCase{"dialog:deny-ask", {}, kDialogMessage, {}},
        ExpansionCase{"dialog:deny-confirm", {}, kDialogMessage, {}},
        ExpansionCase{"dialog:deny-message", {}, kDialogMessage, {}},
        ExpansionCase{"fs:default",
                      keys("fs", {"mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
                                  "read_text_file_lines_next", "exists"}),
                      {},
                      {}},
        ExpansionCase{"fs:allow-home-read-recursive", kReadAll, {}, {"$HOME", "$HOME/**"}},
        ExpansionCase{"fs:allow-download-meta",
                      keys("fs", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}),
                      {},
                      {"$DOWNLOAD"}},
        ExpansionCase{"fs:scope-app-index",
                      {},
                      {},
                      {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}},
        ExpansionCase{"fs:scope-app",
                      {},
                      {},
                      {"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA",
                       "$APPLOCALDATA/*", "$APPCACHE", "$APPCACHE/*", "$APPLOG", "$APPLOG/*"}},
        ExpansionCase{"fs:scope", {}, {}, {}}, ExpansionCase{"fs:deny-webview-data-linux", {}, {}, {}},
        ExpansionCase{"fs:deny-default", {}, {}, {}},
        ExpansionCase{"fs:allow-write-file", keys("fs", {"write_file", "open", "write"}), {}, {}},
        ExpansionCase{"fs:deny-write-file", {}, keys("fs", {"write_file"}), {}},
        ExpansionCase{"fs:allow-read-text-file-lines",
                      keys("fs", {"read_text_file_lines", "read_text_file_lines_next"}),
                      {},
                      {}},
        ExpansionCase{"fs:deny-read-text-file-lines", {}, keys("fs", {"read_text_file_lines"}), {}},
        ExpansionCase{"process:default", keys("process", {"exit", "restart"}), {}, {}},
        ExpansionCase{"shell:default", keys("shell", {"open"}), {}, {}},
        ExpansionCase{"core:webview:allow-set-webview-zoom", keys("webview", {"set_webview_zoom"}), {}, {}}));

TEST(PermissionCatalogue, DefaultsExpandToTheirModulesCommands) {
  const auto core = expand_permission(catalogue(), "core:default");
  ASSERT_TRUE(core);
  // 92 is the sum of the nine core member defaults: 8 app, 4 event, 5 image, 22 menu, 8 path, 1
  // resources, 12 tray, 4 webview and 28 window.
  EXPECT_EQ(core->allowedCommands.size(), 92u);
  EXPECT_THAT(core->allowedCommands, Contains("plugin:path|resolve_directory"));
  EXPECT_THAT(core->allowedCommands, Contains("plugin:image|new"));

  const auto window = expand_permission(catalogue(), "core:window:default");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->allowedCommands.size(), 28u);
  // 28 matches the member count of core:window's default, and set_title is not among them.
  EXPECT_EQ(window->allowedCommands.front(), "plugin:window|get_all_windows");
  EXPECT_THAT(window->allowedCommands, Not(Contains("plugin:window|set_title")));

  const auto os = expand_permission(catalogue(), "os:default");
  ASSERT_TRUE(os);
  // Only the set of os:default's seven commands is pinned, not their order.
  EXPECT_THAT(os->allowedCommands,
              UnorderedElementsAreArray(keys(
                  "os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"})));
}

}  // namespace
}  // namespace appshell::context
