// SemVer 2.0.0 parsing, precedence and the build-metadata tie-break.
#include "base/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appshell::context {
namespace {

// Parses or fails the test, and returns a default SemVer so the caller can go on after a failure.
SemVer v(const std::string& text) {
  auto parsed = SemVer::parse(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << (parsed.ok() ? "" : parsed.error());
  return parsed.ok() ? parsed.value() : SemVer{};
}

TEST(SemVer, ParsesTheApplicationVersion) {
  const SemVer version = v("3.57.3");
  EXPECT_EQ(version.major, 3u);
  EXPECT_EQ(version.minor, 57u);
  EXPECT_EQ(version.patch, 3u);
  EXPECT_TRUE(version.preRelease.empty());
  EXPECT_TRUE(version.buildMetadata.empty());
  EXPECT_EQ(version.to_string(), "3.57.3");
}

TEST(SemVer, ParsesPreReleaseAndBuildIdentifiers) {
  const SemVer version = v("1.0.0-rc.1.x-y+build.007.sha-5114f85");
  EXPECT_EQ(version.preRelease, (std::vector<std::string>{"rc", "1", "x-y"}));
  EXPECT_EQ(version.buildMetadata, (std::vector<std::string>{"build", "007", "sha-5114f85"}));
  EXPECT_EQ(version.to_string(), "1.0.0-rc.1.x-y+build.007.sha-5114f85");
  // A version number may reach the uint64 maximum; one more than it is refused below.
  EXPECT_EQ(v("18446744073709551615.0.0").major, 18446744073709551615ull);
}

TEST(SemVer, RejectsMalformedText) {
  // Refused: leading zeros in numeric parts and in numeric pre-release identifiers, empty
  // identifiers, underscores, a second plus sign, and a missing part.
  for (const char* text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.01.0", "1.0.01", "v1.0.0", " 1.0.0", "1.0.0 ",
                           "1.0.0-", "1.0.0+", "1.0.0-01", "1.0.0-a..b", "1.0.0-alpha_1", "1.0.0+a+b", "1..0",
                           "1.0.x", "18446744073709551616.0.0", "-1.0.0", "1.0.0-+"}) {
    EXPECT_FALSE(SemVer::parse(text).ok()) << '"' << text << '"';
  }
  EXPECT_TRUE(SemVer::parse("1.0.0+01").ok()) << "leading zeros are allowed in build metadata";
}

TEST(SemVer, PrecedenceFollowsTheSpecificationsExampleChain) {
  const std::vector<std::string> chain = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                                          "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",     "1.0.0",
                                          "2.0.0",        "2.1.0",         "2.1.1",          "10.0.0"};
  // Every pair is checked, not only neighbours, so each version is compared with all later ones:
  // 66 pairs for the 12 versions.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    for (std::size_t j = i + 1; j < chain.size(); ++j) {
      EXPECT_LT(v(chain[i]), v(chain[j])) << chain[i] << " < " << chain[j];
      // compare_precedence agrees with operator< here, as none of these versions carries build
      // metadata.
      EXPECT_TRUE(compare_precedence(v(chain[i]), v(chain[j])) < 0);
    }
  }
}

// 3.57.3 above 3.9.10 shows that minor versions compare as numbers, not text; a release ranks
// above its own release candidate.
TEST(SemVer, TheApplicationVersionComparesAsTheUpdateCheckNeeds) {
  const SemVer app = v("3.57.3");
  EXPECT_EQ(app, v("3.57.3"));
  EXPECT_LT(app, v("3.57.4"));
  EXPECT_LT(app, v("3.58.0"));
  EXPECT_GT(app, v("3.57.3-rc.1"));
  EXPECT_GT(app, v("3.9.10"));
}

// compare_precedence ignores build metadata, while operator< and == go on to compare it when
// precedence ties. The cases show that no metadata sorts first, numeric identifiers compare by
// value (9 before 10), numbers come before words, +1 comes before +01, and a shorter list with an
// equal prefix comes first.
TEST(SemVer, BuildMetadataBreaksTiesOfEqualPrecedenceOnly) {
  EXPECT_TRUE(compare_precedence(v("1.0.0+a"), v("1.0.0+b")) == 0);
  EXPECT_TRUE(compare_precedence(v("1.0.0"), v("1.0.0+b")) == 0);
  EXPECT_LT(v("1.0.0"), v("1.0.0+build"));
  EXPECT_LT(v("1.0.0+a"), v("1.0.0+b"));
  EXPECT_LT(v("1.0.0+9"), v("1.0.0+10"));
  EXPECT_LT(v("1.0.0+1"), v("1.0.0+a"));
  EXPECT_LT(v("1.0.0+1"), v("1.0.0+01"));
  EXPECT_LT(v("1.0.0+a"), v("1.0.0+a.1"));
  EXPECT_NE(v("1.0.0+a"), v("1.0.0+b"));
  // Precedence first: a higher patch wins whatever the build metadata says.
  EXPECT_LT(v("1.0.0+zzz"), v("1.0.1+aaa"));
  EXPECT_LT(v("1.0.0-rc.1+zzz"), v("1.0.0+aaa"));
}

}  // namespace
}  // namespace appshell::context
