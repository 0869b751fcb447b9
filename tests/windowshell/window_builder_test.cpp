#include "windowshell/window_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace appshell::windowshell {
namespace {

// A valid entry that each test changes one field of, so any failure points at that field.
context::WindowEntry app_entry() {
  context::WindowEntry e;
  e.label = "main";
  e.url = "index.html";
  e.title = "Velmoor Varuri";
  e.width = 1440;
  e.height = 900;
  e.create = false;
  e.dragDropEnabled = false;
  e.zoomHotkeysEnabled = true;
  return e;
}

TEST(WindowBuilderFromEntry, TakesOverEveryOption) {
  context::WindowEntry e = app_entry();
  e.x = 30;
  e.y = 40;
  e.center = true;
  e.resizable = false;
  e.maximizable = false;
  e.minimizable = false;
  e.closable = false;
  e.fullscreen = true;
  e.focus = false;
  e.maximized = true;
  e.visible = false;
  e.decorations = false;
  e.alwaysOnTop = true;
  e.devtools = true;
  auto builder = window_builder_from_entry(e);
  ASSERT_TRUE(builder.ok()) << builder.error();
  const context::WindowEntry& got = builder->entry;
  EXPECT_EQ(got.label, "main");
  EXPECT_EQ(got.url, "index.html");
  EXPECT_EQ(got.title, "Velmoor Varuri");
  EXPECT_EQ(got.width, 1440);
  EXPECT_EQ(got.height, 900);
  EXPECT_FALSE(got.create);
  EXPECT_FALSE(got.dragDropEnabled);
  EXPECT_TRUE(got.zoomHotkeysEnabled);
  EXPECT_EQ(got.x, 30);
  EXPECT_EQ(got.y, 40);
  EXPECT_TRUE(got.center);
  EXPECT_FALSE(got.resizable);
  EXPECT_FALSE(got.maximizable);
  EXPECT_FALSE(got.minimizable);
  EXPECT_FALSE(got.closable);
  EXPECT_TRUE(got.fullscreen);
  EXPECT_FALSE(got.focus);
  EXPECT_TRUE(got.maximized);
  EXPECT_FALSE(got.visible);
  EXPECT_FALSE(got.decorations);
  EXPECT_TRUE(got.alwaysOnTop);
  EXPECT_TRUE(got.devtools);
  // The policy is a callable that stays empty until set_new_window_policy is called.
  EXPECT_FALSE(builder->new_window_policy) << "no policy until one is set";
}

TEST(WindowBuilderFromEntry, SetNewWindowPolicyInstallsIt) {
  auto builder = window_builder_from_entry(app_entry());
  ASSERT_TRUE(builder.ok());
  // The policy receives each NewWindowRequest and answers with a NewWindowResponse.
  set_new_window_policy(*builder, [](const NewWindowRequest&) { return NewWindowResponse::Allow; });
  ASSERT_TRUE(builder->new_window_policy);
  EXPECT_EQ(builder->new_window_policy(NewWindowRequest{}), NewWindowResponse::Allow);
}

struct RejectCase {
  const char* name;
  std::function<void(context::WindowEntry&)> change;
};

class RejectedEntry : public ::testing::TestWithParam<RejectCase> {};

// Each case changes one field, and only a nonempty error message is required, not its wording.
TEST_P(RejectedEntry, GivesAnError) {
  context::WindowEntry e = app_entry();
  GetParam().change(e);
  auto builder = window_builder_from_entry(e);
  ASSERT_FALSE(builder.ok());
  EXPECT_FALSE(builder.error().empty());
}

// Labels must be nonempty and limited to letters, digits and the characters - / : _. The url must
// be nonempty, width and height finite and positive, and x and y given together as finite numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedEntry,
    ::testing::Values(
        RejectCase{"EmptyLabel", [](auto& e) { e.label = ""; }},
        RejectCase{"LabelWithSpace", [](auto& e) { e.label = "main window"; }},
        RejectCase{"LabelWithDot", [](auto& e) { e.label = "main.1"; }},
        RejectCase{"EmptyPage", [](auto& e) { e.url = ""; }},
        RejectCase{"ZeroWidth", [](auto& e) { e.width = 0; }},
        RejectCase{"NegativeHeight", [](auto& e) { e.height = -900; }},
        RejectCase{"NanWidth", [](auto& e) { e.width = std::nan(""); }},
        RejectCase{"InfiniteHeight", [](auto& e) { e.height = std::numeric_limits<double>::infinity(); }},
        RejectCase{"OnlyX", [](auto& e) { e.x = 10; }},
        RejectCase{"OnlyY", [](auto& e) { e.y = 10; }},
        RejectCase{"NanPosition", [](auto& e) { e.x = std::nan(""); e.y = 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowBuilderFromEntry, AcceptsEveryLabelCharacterClass) {
  context::WindowEntry e = app_entry();
  // One character from each accepted class.
  e.label = "Aa0-/:_";
  EXPECT_TRUE(window_builder_from_entry(e).ok());
}

struct UrlCase {
  const char* url;
  const char* page;
  const char* origin;
};

class EntryUrls : public ::testing::TestWithParam<UrlCase> {};

// The origin is taken from the resolved page URL, so a relative entry gets the appshell origin.
TEST_P(EntryUrls, PageUrlAndOrigin) {
  context::WindowEntry e = app_entry();
  e.url = GetParam().url;
  EXPECT_EQ(entry_page_url(e), GetParam().page);
  EXPECT_EQ(origin_text(entry_page_url(e)), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryUrls,
    ::testing::Values(UrlCase{"index.html", "appshell://localhost/index.html", "appshell://localhost"},
                      UrlCase{"/lobby", "appshell://localhost/lobby", "appshell://localhost"},
                      UrlCase{"https://example.test:8443/a?b", "https://example.test:8443/a?b",
                              "https://example.test:8443"},
                      UrlCase{"http://user@host.test", "http://user@host.test", "http://host.test"}));

// Urls with no host-based origin give the literal text null.
TEST(OriginText, DataAndSchemelessUrlsAreNull) {
  EXPECT_EQ(origin_text("data:text/html,<p>x</p>"), "null");
  EXPECT_EQ(origin_text("index.html"), "null");
}

}  // namespace
}  // namespace appshell::windowshell
