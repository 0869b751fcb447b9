/*
 * Checks the script templating. fill_blanks replaces each named blank with its value in a single
 * pass, and it fails when a blank is absent. The transport, labels and bridge-core scripts come
 * out with every __APPSHELL_..__ placeholder filled and their arguments written into the expected
 * JavaScript lines.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "windowshell/bridge/bridge_scripts.h"

namespace appshell::windowshell {
namespace {

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(FillBlanks, ReplacesEveryOccurrenceInOnePass) {
  // Both __X__ become "__Y__" and the original __Y__ becomes "2". Replacing one blank after
  // another would have turned those new "__Y__" into 2 as well.
  auto out = fill_blanks("a __X__ b __Y__ __X__", {{"__X__", "__Y__"}, {"__Y__", "2"}});
  ASSERT_TRUE(out.ok());
  // The first value is not searched again for the second blank.
  EXPECT_EQ(*out, "a __Y__ b 2 __Y__");
}

TEST(FillBlanks, FailsForAMissingBlank) {
  // A blank listed in the map but absent from the text is an error, not a quiet no-op.
  EXPECT_FALSE(fill_blanks("nothing here", {{"__X__", "1"}}).ok());
}

TEST(BridgeScripts, AreCompletedWithoutLeftOverBlanks) {
  // Any of these names still present means a template blank was never supplied.
  const std::regex blank("__APPSHELL_(KEY|PLATFORM|WINDOW_LABEL|WEBVIEW_LABEL|FREEZE_PROTOTYPE|PATTERN)__");
  std::string transport = transport_script("009c61o!#m2NH?C3>iWS", "linux");
  std::string labels = labels_script("main", "view\"1");
  std::string core = bridge_core_script(false, kDirectPattern);
  for (const std::string* s : {&transport, &labels, &core}) EXPECT_FALSE(std::regex_search(*s, blank));

  EXPECT_TRUE(contains(transport, R"(const key = "009c61o!#m2NH?C3>iWS";)"));
  EXPECT_TRUE(contains(transport, R"(const platform = "linux";)"));
  EXPECT_TRUE(contains(labels, R"(currentWindow: { label: "main" })"));
  // The quote inside the label comes out escaped with a backslash, so the label stays one
  // JavaScript string literal.
  EXPECT_TRUE(contains(labels, R"(currentWebview: { label: "view\"1" })"));
  EXPECT_TRUE(contains(core, R"(if (false) Object.freeze(Object.prototype);)"));
  EXPECT_TRUE(contains(core, R"(Object.freeze({ pattern: "brownfield" }))"));
  // The freeze flag is written literally into the if condition, so the statement stays in the
  // script for both values.
  EXPECT_TRUE(contains(bridge_core_script(true, "isolation"), R"(if (true) Object.freeze)"));
}

}  // namespace
}  // namespace appshell::windowshell
