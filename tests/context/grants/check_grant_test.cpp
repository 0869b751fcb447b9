/*
 * Tests check_grant, which takes a permission table, a command key, a window label, a web-view
 * label and a page address, and answers the grants that admit the call, or nothing. The stored
 * table from build_permission_table is built once and shared. The keys it must admit are worked
 * out independently by expanding the fixture identifiers through expand_permission. Hand-built
 * tables then cover remote origins, web-view patterns, denials and entries with many admitting
 * grants, and is_local_page is checked against a list of addresses.
 */
#include "context/grants/check_grant.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "context/grants/permission_table.h"
#include "tests/context/grants/granting_identifiers.h"

namespace appshell::context {
namespace {

const PermissionTable& table() {
  // Built on first use and kept for the whole run, so every test reads the same table and pointers
  // into it stay valid.
  static const PermissionTable built = build_permission_table();
  return built;
}

// The granted keys as the commands of the catalogue's identifiers name them, so the
// matrix below does not repeat the stored key list.
std::set<std::string> expected_admitted() {
  std::set<std::string> keys;
  for (const char* identifier : grant_fixtures::kGrantingIdentifiers) {
    const auto expansion = expand_permission(table().manifests, identifier);
    // An identifier that does not expand adds nothing instead of failing here; the count check in
    // the test catches that case.
    if (expansion) keys.insert(expansion->allowedCommands.begin(), expansion->allowedCommands.end());
  }
  return keys;
}

struct Caller {
  const char* name;
  const char* window;
  const char* page;
  // True only for the caller that should receive every granted key; the other callers must be
  // refused all keys.
  bool admitsGranted;
};

TEST(CheckGrant, AdmitsExactlyTheGrantedKeysFromTheLocalMainWindow) {
  const Caller callers[] = {
      {"local main window", "main", "appshell://localhost/index.html", true},
      {"remote page in the main window", "main", "https://example.org/", false},
      {"window labelled Main", "Main", "appshell://localhost/index.html", false},
      {"other window", "other", "appshell://localhost/index.html", false},
  };
  const std::set<std::string> granted = expected_admitted();
  // The twenty fixture identifiers together grant 99 distinct command keys.
  ASSERT_EQ(granted.size(), 99u);

  std::vector<std::string> keys;
  for (const auto& [manifestKey, manifest] : table().manifests) {
    for (const std::string& command : module_commands(manifest)) {
      // Keys are built from the module name, not the manifest key, so core:window gives keys such
      // as plugin:window|title.
      keys.push_back(command_key(module_name_of(manifestKey), command));
    }
  }
  // 217 is every command of every module in the catalogue.
  ASSERT_EQ(keys.size(), 217u);
  // Names that no module defines are refused alike.
  keys.insert(keys.end(),
              {"plugin:nosuch|open", "plugin:window|", "plugin:window", "plugin:core:window|title",
               "plugin:window|title|extra", "plugin:window-state|filename"});

  for (const Caller& caller : callers) {
    std::size_t admitted = 0;
    for (const std::string& key : keys) {
      const auto match = check_grant(table(), key, caller.window, "main", caller.page);
      const bool expected = caller.admitsGranted && granted.contains(key);
      EXPECT_EQ(match.has_value(), expected) << caller.name << ": " << key;
      if (match) {
        EXPECT_FALSE(match->empty()) << key;
        ++admitted;
      }
    }
    // Getting exactly 99 for the local main window shows that each granted key occurs once among
    // the tested keys, neither missing nor repeated. The other callers must get none, including
    // Main, whose label differs only in case.
    EXPECT_EQ(admitted, caller.admitsGranted ? 99u : 0u) << caller.name;
  }
}

TEST(CheckGrant, IsFullscreenComesWithBothOfItsGrantsInTableOrder) {
  const auto match =
      check_grant(table(), "plugin:window|is_fullscreen", "main", "main", "appshell://localhost/index.html");
  ASSERT_TRUE(match);
  // Pointer identity shows that check_grant answers the addresses of the stored grants, not
  // copies, and in their stored order.
  const auto& stored = table().grants.at("plugin:window|is_fullscreen");
  ASSERT_EQ(match->size(), 2u);
  EXPECT_EQ((*match)[0], &stored[0]);
  EXPECT_EQ((*match)[1], &stored[1]);
}

struct PageCase {
  const char* url;
  bool local;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class LocalPage : public testing::TestWithParam<PageCase> {};

TEST_P(LocalPage, ComparesTheOriginOfTheAddress) {
  EXPECT_EQ(is_local_page(GetParam().url), GetParam().local) << GetParam().url;
}

// The accepted addresses show that the scheme ignores case, userinfo is dropped and an empty port
// is allowed. The refused ones show that the host must be exactly localhost in lower case, that a
// non-empty port or a host after @ is refused, and that the scheme must be followed by //.
INSTANTIATE_TEST_SUITE_P(
    Addresses, LocalPage,
    testing::Values(
        PageCase{"appshell://localhost/index.html", true}, PageCase{"appshell://localhost", true},
        PageCase{"appshell://localhost/", true}, PageCase{"appshell://localhost?x=1", true},
        PageCase{"appshell://localhost#top", true}, PageCase{"APPSHELL://localhost/", true},
        PageCase{"appshell://localhost:/a", true}, PageCase{"appshell://user@localhost/", true},
        PageCase{"appshell://localhost:8080/", false}, PageCase{"appshell://localhost.evil.org/", false},
        PageCase{"appshell://localhost@evil.org/", false}, PageCase{"appshell://evil.org/localhost", false},
        PageCase{"appshell://LOCALHOST/", false}, PageCase{"appshell:localhost/index.html", false},
        PageCase{"appshell:///localhost", false}, PageCase{"http://localhost/", false},
        PageCase{"https://example.org/", false}, PageCase{"appshellx://localhost/", false},
        PageCase{"about:blank", false}, PageCase{"", false}, PageCase{"localhost", false}));

// A table of the general form, which the stored one does not use: remote grants,
// web-view patterns and denials.
CommandGrant grant(GrantOrigin origin, const char* window, const char* webview) {
  // A null pattern leaves that list empty, so the grant cannot be admitted through that label; the
  // fixed patterns used here all compile.
  CommandGrant g;
  if (window) g.windowPatterns.push_back(*WildcardPattern::compile(window));
  if (webview) g.webviewPatterns.push_back(*WildcardPattern::compile(webview));
  g.originKind = std::move(origin);
  return g;
}

RemoteOrigin remote(const char* pattern) { return RemoteOrigin{*WildcardPattern::compile(pattern)}; }

TEST(CheckGrant, MatchesOriginAndLabelsOfEachGrant) {
  PermissionTable t;
  t.grants["plugin:x|both"] = {grant(LocalOrigin{}, "main", nullptr),
                               grant(remote("https://*.example.org/*"), "main", nullptr)};
  t.grants["plugin:x|webview"] = {grant(LocalOrigin{}, nullptr, "panel-*")};
  t.grants["plugin:x|denied"] = {grant(LocalOrigin{}, "*", nullptr)};
  t.denials["plugin:x|denied"] = {grant(remote("https://**"), "*", nullptr)};
  const std::string local = "appshell://localhost/index.html";

  const auto fromLocal = check_grant(t, "plugin:x|both", "main", "main", local);
  ASSERT_TRUE(fromLocal);
  ASSERT_EQ(fromLocal->size(), 1u);
  EXPECT_EQ(fromLocal->front(), &t.grants["plugin:x|both"][0]);

  // A page under app.example.org is admitted only by the remote grant at index 1, and example.com
  // matches neither grant.
  const auto fromRemote = check_grant(t, "plugin:x|both", "main", "main", "https://app.example.org/a");
  ASSERT_TRUE(fromRemote);
  ASSERT_EQ(fromRemote->size(), 1u);
  EXPECT_EQ(fromRemote->front(), &t.grants["plugin:x|both"][1]);
  EXPECT_FALSE(check_grant(t, "plugin:x|both", "main", "main", "https://example.com/a"));

  // Either a web-view pattern or a window pattern may admit the call.
  EXPECT_TRUE(check_grant(t, "plugin:x|webview", "other", "panel-1", local));
  // This grant has no window pattern, and its web-view pattern panel-* does not match main, so
  // nothing admits the call.
  EXPECT_FALSE(check_grant(t, "plugin:x|webview", "main", "main", local));

  // A denial for remote pages leaves local pages granted.
  EXPECT_TRUE(check_grant(t, "plugin:x|denied", "any", "any", local));
  // Adding a remote grant that would admit this page shows that the remote denial takes precedence
  // over it.
  t.grants["plugin:x|denied"].push_back(grant(remote("https://**"), "*", nullptr));
  EXPECT_FALSE(check_grant(t, "plugin:x|denied", "any", "any", "https://example.org/"));
}

TEST(CheckGrant, AnswersEveryAdmittingGrantOfALongEntryInOrder) {
  PermissionTable t;
  auto& list = t.grants["plugin:x|many"];
  for (const char* window : {"main", "m*", "other", "?ain", "**"})
    list.push_back(grant(LocalOrigin{}, window, nullptr));
  const auto match = check_grant(t, "plugin:x|many", "main", "main", "appshell://localhost/");
  ASSERT_TRUE(match);
  const std::vector<const CommandGrant*> kept(match->begin(), match->end());
  // Every pattern except other matches main, with ? covering the single m and ** covering
  // anything, so the answer holds indices 0, 1, 3 and 4 in table order.
  EXPECT_EQ(kept, (std::vector<const CommandGrant*>{&list[0], &list[1], &list[3], &list[4]}));
}

}  // namespace
}  // namespace appshell::context
