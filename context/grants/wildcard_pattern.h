#pragma once
// Wildcard patterns for window and web-view labels (and the page addresses of remote
// grants). A pattern always matches the whole text, case-sensitively, character by
// character (UTF-8 code points):
//   "*"      any run of characters without "/"
//   "**"     any run of characters, "/" included (a longer run of stars is the same)
//   "?"      one character other than "/"
//   "[...]"  one character other than "/" out of the set; "[!...]" one not in it.
//            The set holds single characters and ranges "a-z"; a "]" right after the
//            opening (or after "!") and a "-" at either end stand for themselves.
// Every other character stands for itself; there is no escape character.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace appshell::context {

class WildcardPattern {
 public:
  // Fails for an unclosed "[" and for a range whose end comes before its start.
  static Result<WildcardPattern> compile(std::string_view pattern);

  bool matches(std::string_view text) const;

  const std::string& source() const { return source_; }
  // True when the pattern has no wildcard, so it matches exactly its own text.
  bool is_literal() const { return literal_; }

  // Patterns made from the same text are interchangeable.
  friend bool operator==(const WildcardPattern& a, const WildcardPattern& b) {
    return a.source_ == b.source_;
  }

 private:
  enum class Kind : std::uint8_t { Char, AnyChar, Star, DoubleStar, Set, NegatedSet };
  struct Token {
    Kind kind;
    char32_t ch = 0;               // Kind::Char
    std::uint32_t firstRange = 0;  // Kind::Set / NegatedSet: ranges_[firstRange, +rangeCount)
    std::uint32_t rangeCount = 0;
  };
  struct Range {
    char32_t low;
    char32_t high;
  };

  WildcardPattern() = default;
  bool in_set(const Token& token, char32_t c) const;

  std::string source_;
  std::vector<Token> tokens_;
  std::vector<Range> ranges_;
  bool literal_ = true;
};

}  // namespace appshell::context
