/*
 * Checks the grant table built by build_permission_table in three ways: against the grants reached
 * by expanding each granting identifier, against per-module key counts and totals, and against the
 * shape every grant must have. All tests read the same static table and none changes it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "context/grants/permission_table.h"
#include "tests/context/grants/granting_identifiers.h"

namespace appshell::context {
namespace {

using testing::UnorderedElementsAreArray;

// A function-local static, so the table is built on first use and then shared by every test in the
// binary.
const PermissionTable& table() {
  static const PermissionTable built = build_permission_table();
  return built;
}

using grant_fixtures::kGrantingIdentifiers;

TEST(GrantsTable, MatchesTheExpansionOfTheGrantingIdentifiers) {
  // Each identifier that reaches a key contributes one grant record to it.
  std::map<std::string, std::size_t> reached;
  for (const char* identifier : kGrantingIdentifiers) {
    const auto expansion = expand_permission(table().manifests, identifier);
    ASSERT_TRUE(expansion) << identifier;
    // Expansions must carry no denials or scope entries, which is why the table's denial and scope
    // maps are expected to be empty in the last test.
    EXPECT_TRUE(expansion->deniedCommands.empty() && expansion->scopeAllow.empty()) << identifier;
    for (const std::string& key : expansion->allowedCommands) ++reached[key];
  }
  std::map<std::string, std::size_t> stored;
  for (const auto& [key, grants] : table().grants) stored[key] = grants.size();
  // Comparing whole maps checks that the same keys exist and that each key holds as many grants as
  // identifiers reached it.
  EXPECT_EQ(stored, reached);
}

TEST(GrantsTable, Holds99KeysWith100GrantsPerModule) {
  const std::map<std::string, std::size_t> expectedPerModule = {
      {"app", 8},   {"event", 4},   {"menu", 22},   {"path", 8},   {"resources", 1},
      {"tray", 12}, {"webview", 2}, {"window", 29}, {"dialog", 2}, {"fs", 1},
      {"oauth", 1}, {"os", 2},      {"process", 2}, {"shell", 1},  {"updater", 4},
  };
  std::map<std::string, std::size_t> perModule;
  std::size_t grants = 0;
  for (const auto& [key, list] : table().grants) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    const std::size_t bar = key.find('|');
    ASSERT_NE(bar, std::string::npos) << key;
    // Seven is the length of "plugin:", so "plugin:window|is_fullscreen" has its bar at 13 and
    // gives substr(7, 13 - 7), which is "window".
    ++perModule[key.substr(7, bar - 7)];
    grants += list.size();
  }
  EXPECT_EQ(perModule, expectedPerModule);
  EXPECT_EQ(table().grants.size(), 99u);
  // There is one more grant than there are keys, because the key checked at the end of the next
  // test holds two.
  EXPECT_EQ(grants, 100u);
  std::size_t builtIn = 0;
  for (const auto& [module, count] : perModule) {
    if (find_manifest(table().manifests, "core:" + module) != nullptr) builtIn += count;
  }
  // 86 is the sum of the first eight module counts (8+4+22+8+1+12+2+29). Only modules that have a
  // "core:" manifest add to it.
  EXPECT_EQ(builtIn, 86u);
}

TEST(GrantsTable, EveryGrantIsForTheMainWindowOnLocalPagesWithoutScopes) {
  for (const auto& [key, list] : table().grants) {
    SCOPED_TRACE(key);
    ASSERT_FALSE(list.empty());
    for (const CommandGrant& grant : list) {
      ASSERT_EQ(grant.windowPatterns.size(), 1u);
      EXPECT_EQ(grant.windowPatterns.front().source(), "main");
      EXPECT_TRUE(grant.webviewPatterns.empty());
      EXPECT_TRUE(std::holds_alternative<LocalOrigin>(grant.originKind));
      EXPECT_FALSE(grant.scopeId.has_value());
    }
  }
  const auto& twice = table().grants.at("plugin:window|is_fullscreen");
  ASSERT_EQ(twice.size(), 2u);
  // A duplicate grant is kept as a separate, equal record rather than merged into one.
  EXPECT_EQ(twice[0], twice[1]);
  EXPECT_TRUE(table().denials.empty());
  EXPECT_TRUE(table().commandScopes.empty());
  EXPECT_TRUE(table().globalScopes.empty());
}

}  // namespace
}  // namespace appshell::context
