/*
 * Checks the text form of a RunKey and the comparison that accepts a key given back. The text is
 * 20 printable characters with no quote or backslash, so it can sit inside a quoted script string
 * or a header value.
 */
#include "windowshell/run_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appshell::windowshell {
namespace {

TEST(RunKey, IsTwentyCharactersSafeInScriptAndHeader) {
  RunKey key{};
  for (int round = 0; round < 64; ++round) {
    // Each byte is round*37 + i*91 cut to eight bits, so round 1, byte 2 gives 37 + 182 = 219, and
    // the 64 rounds vary every position.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(round * 37 + i * 91);
    std::string text = run_key_text(key);
    ASSERT_EQ(text.size(), 20u);
    for (char c : text) {
      EXPECT_NE(c, '"');
      EXPECT_NE(c, '\\');
      EXPECT_NE(c, '\'');
      EXPECT_GT(c, ' ');
      EXPECT_LT(c, 127);
    }
  }
}

TEST(RunKey, MatchesOnlyTheSameText) {
  const std::string key = "009c61o!#m2NH?C3>iWS";
  struct Case {
    std::string given;
    bool matches;
  };
  const std::vector<Case> cases = {
      {key, true},
      {"", false},
      {"009c61o!#m2NH?C3>iWT", false},   // last character differs
      {"109c61o!#m2NH?C3>iWS", false},   // first character differs
      {key.substr(0, 19), false},        // one short
      {key + "0", false},                // one long
      {"009C61O!#M2nh?c3>IWs", false},   // case differs
  };
  for (const auto& c : cases) EXPECT_EQ(run_key_matches(c.given, key), c.matches) << c.given;
  // Even two empty texts do not match.
  EXPECT_FALSE(run_key_matches("", ""));
}

}  // namespace
}  // namespace appshell::windowshell
