#include "base/z85.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appshell {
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

}  // namespace
}  // namespace appshell
