/*
 * Runs WildcardPattern::compile over a table of pattern and text pairs and checks matches()
 * against the expected answer. It then checks that malformed bracket patterns fail with an error
 * quoting them, and that is_literal() turns false once any wildcard or set appears. Each case
 * compiles its pattern anew, so no compiled state is shared between cases.
 */
#include "context/grants/wildcard_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace appshell::context {
namespace {

struct MatchCase {
  const char* pattern;
  const char* text;
  bool matches;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a case in
// failure output, instead of dumping the struct's raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << '"' << c.pattern << "\" on \"" << c.text << '"'; }

class WildcardMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(WildcardMatch, MatchesTheWholeText) {
  const MatchCase& c = GetParam();
  auto pattern = WildcardPattern::compile(c.pattern);
  ASSERT_TRUE(pattern.ok()) << pattern.error();
  // The pattern must compile first; if it does not, the case reports the compile error and stops
  // before matching.
  EXPECT_EQ(pattern->matches(c.text), c.matches) << '"' << c.pattern << "\" against \"" << c.text << '"';
}

// Cases worth noting: "a*b*c" must end its match on the final "c", so "abbbcb" fails. A "]" right
// after "[" or "[!" is a member of the set, and a "-" at either edge is literal. A negated set
// still never matches "/". Because "*" does not cross "/", "evil.org/x.example.org/a" stays
// outside the remote-page pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardMatch,
    testing::Values(
        // A plain label matches only itself, whole and in the same case.
        MatchCase{"main", "main", true}, MatchCase{"main", "Main", false}, MatchCase{"main", "MAIN", false},
        MatchCase{"main", "main2", false}, MatchCase{"main", "mai", false}, MatchCase{"main", "", false},
        MatchCase{"main", " main", false}, MatchCase{"", "", true}, MatchCase{"", "main", false},
        // "*" stays within one "/"-separated part; "**" crosses parts.
        MatchCase{"*", "", true}, MatchCase{"*", "main", true}, MatchCase{"*", "a/b", false},
        MatchCase{"**", "a/b/c", true}, MatchCase{"***", "a/b", true}, MatchCase{"win-*", "win-1", true},
        MatchCase{"win-*", "win-", true}, MatchCase{"win-*", "win", false},
        MatchCase{"win-*", "win-a/b", false}, MatchCase{"win-**", "win-a/b", true},
        MatchCase{"*-*-end", "a-b-c-end", true}, MatchCase{"a*b*c", "abbbcbc", true},
        MatchCase{"a*b*c", "abbbcb", false},
        // "?" is exactly one character other than "/", counted in code points.
        MatchCase{"m?in", "main", true}, MatchCase{"m?in", "min", false}, MatchCase{"m?in", "m/in", false},
        MatchCase{"?", "\xC3\xA9", true}, MatchCase{"??", "\xC3\xA9", false},
        // Sets, ranges and negated sets.
        MatchCase{"win[0-9]", "win7", true}, MatchCase{"win[0-9]", "winx", false},
        MatchCase{"win[0-9]", "win", false}, MatchCase{"[mM]ain", "Main", true},
        MatchCase{"[!m]ain", "main", false}, MatchCase{"[!m]ain", "rain", true}, MatchCase{"[]]", "]", true},
        MatchCase{"[!]]", "]", false}, MatchCase{"[!]]", "x", true}, MatchCase{"[a-]", "-", true},
        MatchCase{"[-a]", "-", true}, MatchCase{"[!a]", "/", false}, MatchCase{"[a-c]x", "bx", true},
        MatchCase{"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
        // Addresses of remote pages.
        MatchCase{"https://*.example.org/*", "https://app.example.org/index.html", true},
        MatchCase{"https://*.example.org/*", "https://evil.org/x.example.org/a", false},
        MatchCase{"https://example.org/**", "https://example.org/a/b", true}));

TEST(WildcardPattern, RejectsMalformedPatterns) {
  // The malformed inputs are unclosed sets, "[]" (whose "]" counts as a member, so nothing closes
  // the set), and ranges written high to low.
  for (const char* text : {"[abc", "win[", "[!", "[]", "[z-a]", "a[9-0]b"}) {
    const auto pattern = WildcardPattern::compile(text);
    EXPECT_FALSE(pattern.ok()) << text;
    if (!pattern.ok()) {
      // The error text must quote the pattern exactly as written.
      EXPECT_NE(pattern.error().find(text), std::string::npos) << pattern.error();
    }
  }
}

TEST(WildcardPattern, TellsLiteralPatternsApart) {
  EXPECT_TRUE(WildcardPattern::compile("main")->is_literal());
  // A set with one member, as in "m[a]", still makes the pattern not literal.
  for (const char* text : {"m*", "m?", "m[a]"})
    EXPECT_FALSE(WildcardPattern::compile(text)->is_literal()) << text;
}

}  // namespace
}  // namespace appshell::context
