/*
 * Tests route_page_call, which turns a call name, the grant match from check_grant and the origin
 * of the call into one of three routes: a module call, a dispatcher call or a rejection. The
 * parameterised cases run both steps against the shared stored table. Two further tests check how
 * admitted names split into module and command, and the exact wording of the rejection texts.
 */
#include "context/grants/command_route.h"

#include <gtest/gtest.h>

#include <string>

namespace appshell::context {

// Readable failures for the route alternatives (found by argument-dependent lookup).
void PrintTo(const RejectCall& r, std::ostream* os) { *os << "Reject(" << r.message << ")"; }
void PrintTo(const ModuleCall& m, std::ostream* os) {
  *os << "Module(" << m.module << ", " << m.command << ")";
}
void PrintTo(const DispatcherCall&, std::ostream* os) { *os << "Dispatcher"; }

namespace {

// Built once and shared by every case, so the grant pointers the routes see stay valid.
const PermissionTable& table() {
  static const PermissionTable built = build_permission_table();
  return built;
}

constexpr const char* kLocalPage = "appshell://localhost/index.html";

struct RouteCase {
  const char* name;
  const char* window;
  const char* page;
  CallOrigin origin;
  // The route alternative this case must produce, compared as a whole.
  PageCallRoute expected;
};

void PrintTo(const RouteCase& c, std::ostream* os) {
  *os << c.name << " from " << c.window << " at " << c.page;
}

class PageCall : public testing::TestWithParam<RouteCase> {};

// The intake's sequence: check the grant for every call, then route by name.
TEST_P(PageCall, IsRoutedByNameAndGrant) {
  const RouteCase& c = GetParam();
  // The web-view label is always main here; only the window label and the page vary.
  const auto grant = check_grant(table(), c.name, c.window, "main", c.page);
  EXPECT_EQ(route_page_call(c.name, grant, c.origin), c.expected);
}

RejectCall refused(const char* name) {
  // Builds the rejection with the same wording that not_allowed_text produces.
  return RejectCall{std::string("Command ") + name + " not allowed by ACL"};
}

// A name with the exact plugin: prefix goes to its module only when it is admitted; otherwise it
// is rejected with the ACL text, even for modules that do not exist. Any other name, including one
// starting with Plugin: in another case, goes to the dispatcher whatever the window or page. The
// channel fetch is admitted without a grant only when its origin is BridgeChannelFetch.
INSTANTIATE_TEST_SUITE_P(
    Calls, PageCall,
    testing::Values(
        RouteCase{"plugin:window|set_fullscreen", "main", kLocalPage, CallOrigin::PageCode,
                  ModuleCall{"window", "set_fullscreen"}},
        RouteCase{"plugin:window|is_fullscreen", "main", kLocalPage, CallOrigin::PageCode,
                  ModuleCall{"window", "is_fullscreen"}},
        RouteCase{"plugin:oauth|cancel", "main", kLocalPage, CallOrigin::PageCode,
                  ModuleCall{"oauth", "cancel"}},
        RouteCase{"plugin:window|set_title", "main", kLocalPage, CallOrigin::PageCode,
                  refused("plugin:window|set_title")},
        RouteCase{"plugin:dialog|message", "main", kLocalPage, CallOrigin::PageCode,
                  refused("plugin:dialog|message")},
        RouteCase{"plugin:dialog|confirm", "main", kLocalPage, CallOrigin::PageCode,
                  refused("plugin:dialog|confirm")},
        RouteCase{"plugin:oauth|start", "main", kLocalPage, CallOrigin::PageCode,
                  refused("plugin:oauth|start")},
        RouteCase{"plugin:image|new", "main", kLocalPage, CallOrigin::PageCode, refused("plugin:image|new")},
        // A module that does not exist is refused before any module lookup.
        RouteCase{"plugin:nosuch|title", "main", kLocalPage, CallOrigin::PageCode,
                  refused("plugin:nosuch|title")},
        RouteCase{"plugin:window|title", "main", "https://example.org/", CallOrigin::PageCode,
                  refused("plugin:window|title")},
        RouteCase{"plugin:window|title", "Main", kLocalPage, CallOrigin::PageCode,
                  refused("plugin:window|title")},
        // The prefix is compared byte for byte: this is the dispatcher's name.
        RouteCase{"Plugin:window|title", "main", kLocalPage, CallOrigin::PageCode, DispatcherCall{}},
        RouteCase{"start_server", "main", kLocalPage, CallOrigin::PageCode, DispatcherCall{}},
        RouteCase{"start_serverx", "main", kLocalPage, CallOrigin::PageCode, DispatcherCall{}},
        RouteCase{"start_server", "other", "https://example.org/", CallOrigin::PageCode, DispatcherCall{}},
        // The bridge's own fetch of a channel message needs no grant.
        RouteCase{"plugin:__channel__|fetch", "main", kLocalPage, CallOrigin::BridgeChannelFetch,
                  ModuleCall{"__channel__", "fetch"}},
        RouteCase{"plugin:__channel__|fetch", "main", kLocalPage, CallOrigin::PageCode,
                  refused("plugin:__channel__|fetch")}));

TEST(PageCallRoute, SplitsAdmittedNamesAtTheFirstBar) {
  GrantMatch admitted;
  // One grant is enough to count as admitted; this takes the first grant of the stored table's
  // first entry, so that entry must hold at least one grant.
  admitted.push_back(&table().grants.begin()->second.front());
  const struct {
    const char* name;
    ModuleCall expected;
  } cases[] = {
      {"plugin:window|title", {"window", "title"}},
      {"plugin:window|title|extra", {"window", "title"}},
      {"plugin:window", {"window", ""}},
      {"plugin:window|", {"window", ""}},
      {"plugin:|title", {"", "title"}},
      {"plugin:", {"", ""}},
  };
  // The module is the text between plugin: and the first bar, and the command is the text after it
  // up to any further bar. So plugin:window|title|extra gives title, and a name with no bar gives
  // an empty command.
  for (const auto& c : cases) {
    EXPECT_EQ(route_page_call(c.name, admitted, CallOrigin::PageCode), PageCallRoute{c.expected}) << c.name;
  }
}

TEST(PageCallRoute, RejectionTextsAreExact) {
  EXPECT_EQ(not_allowed_text("plugin:window|set_title"),
            "Command plugin:window|set_title not allowed by ACL");
  // The texts for a missing module or command are never produced by the routes above;
  // command_not_found_text keeps the name exactly as given, whatever its case.
  EXPECT_EQ(module_not_found_text("nosuch"), "plugin nosuch not found");
  EXPECT_EQ(command_not_found_text("fly"), "Command fly not found");
  EXPECT_EQ(command_not_found_text("Plugin:window|title"), "Command Plugin:window|title not found");
  EXPECT_EQ(command_not_found_text("start_serverx"), "Command start_serverx not found");
}

}  // namespace
}  // namespace appshell::context
