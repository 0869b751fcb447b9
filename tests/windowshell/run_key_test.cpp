#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windowshell/bridge/run_key.h"
#include "windowshell/bridge/z85.h"

namespace appshell::windowshell {
namespace {

struct Z85Case {
  std::vector<std::uint8_t> bytes;
  std::string text;
};

TEST(Z85, EncodesKnownVectors) {
  const std::vector<Z85Case> cases = {
      {{}, ""},
      {{0, 0, 0, 0}, "00000"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "009c61o!#m2NH?C3>iWS"},
  };
  for (const auto& c : cases) {
    auto text = z85_encode(c.bytes);
    ASSERT_TRUE(text.has_value()) << c.text;
    EXPECT_EQ(*text, c.text);
  }
}

TEST(Z85, RefusesLengthsThatAreNoMultipleOfFour) {
  for (std::size_t n : {1u, 2u, 3u, 5u, 15u, 17u}) {
    std::vector<std::uint8_t> bytes(n, 0x41);
    EXPECT_FALSE(z85_encode(bytes).has_value()) << n;
  }
}

TEST(RunKey, IsTwentyCharactersSafeInScriptAndHeader) {
  RunKey key{};
  for (int round = 0; round < 64; ++round) {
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
  EXPECT_FALSE(run_key_matches("", ""));
}

}  // namespace
}  // namespace appshell::windowshell
