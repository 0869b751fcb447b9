// The release address: the version encoding and the eight substitutions in order.
#include "shell/modules/update_address.h"

#include <gtest/gtest.h>

namespace appshell::shell {
namespace {

// Per the rows, bytes 0x00 to 0x1F, 0x7F and 0x80 to 0xFF become %XX with uppercase hex, and "+"
// becomes %2B. Space, "~", "%", braces, "/", "?" and "#" stay as they are.
TEST(UpdateAddress, EncodesControlBytesPlusDeleteAndBytesAboveAscii) {
  struct Case {
    std::string version;
    const char* encoded;
  };
  // std::string("a\x00z", 3) keeps the NUL byte because the length is given; a plain literal would
  // end at it.
  const Case cases[] = {
      {"3.57.3", "3.57.3"},
      {"1.0.0+abc", "1.0.0%2Babc"},
      {"1.0.0-rc.1+build.5", "1.0.0-rc.1%2Bbuild.5"},
      {std::string("a\x00z", 3), "a%00z"},
      {"\x1f\x20\x7e\x7f", "%1F ~%7F"},
      {"v\xc3\xa9", "v%C3%A9"},
      {"%{}/?#", "%{}/?#"},
  };
  // The streamed version names the row on failure.
  for (const Case& c : cases) EXPECT_EQ(encode_version_for_address(c.version), c.encoded) << c.version;
}

TEST(UpdateAddress, ReplacesEncodedPlaceholdersThenPlainOnes) {
  const AddressWords words{"1.0.0+abc", "linux", "x86_64", "app"};
  struct Case {
    const char* endpoint;
    const char* address;
  };
  // Both {{name}} and the uppercase %7B%7Bname%7D%7D forms are replaced at every occurrence.
  // Lowercase %7b, single braces and unknown names stay. The version always arrives encoded, as
  // 1.0.0%2Babc.
  const Case cases[] = {
      {"https://h/{{target}}/{{arch}}/{{current_version}}/{{bundle_type}}", "https://h/linux/x86_64/1.0.0%2Babc/app"},
      {"https://h/%7B%7Btarget%7D%7D-%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D?b=%7B%7Bbundle_type%7D%7D",
       "https://h/linux-x86_64/1.0.0%2Babc?b=app"},
      {"https://h/{{target}}/{{target}}/%7B%7Btarget%7D%7D", "https://h/linux/linux/linux"},
      {"https://h/latest.json", "https://h/latest.json"},
      {"https://h/{{unknown}}/%7b%7btarget%7d%7d/{target}", "https://h/{{unknown}}/%7b%7btarget%7d%7d/{target}"},
  };
  for (const Case& c : cases) EXPECT_EQ(release_address(c.endpoint, words), c.address) << c.endpoint;
}

TEST(UpdateAddress, AWordThatSpellsAPlaceholderIsReplacedByTheLaterRules) {
  // The order is part of the rule: what a word brings in meets only the rules after it.
  const AddressWords words{"1.0.0", "{{arch}}", "x86_64", "app"};
  // The encoded target rule brings in "{{arch}}", which the later plain arch rule then turns into
  // x86_64.
  EXPECT_EQ(release_address("https://h/%7B%7Btarget%7D%7D", words), "https://h/x86_64");
  const AddressWords late{"1.0.0", "{{current_version}}", "x86_64", "app"};
  // The plain target rule brings in "{{current_version}}" after that placeholder's rule has
  // already run, so it stays in the address.
  EXPECT_EQ(release_address("https://h/{{target}}", late), "https://h/{{current_version}}");
}

}  // namespace
}  // namespace appshell::shell
