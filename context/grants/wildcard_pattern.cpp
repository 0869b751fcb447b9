/*
 * Compiles a glob-style pattern into a flat list of tokens and matches whole texts against it.
 * compile decodes the pattern one UTF-8 code point at a time with next_char; the members of every
 * bracket set go into the shared ranges_ vector, which a Set token indexes by firstRange and
 * rangeCount. matches decodes the text the same way and runs one pass per token, unless the
 * pattern has no wildcard, in which case it compares bytes.
 */
#include "context/grants/wildcard_pattern.h"

#include <utility>

namespace appshell::context {

namespace {

// Bytes that start no valid UTF-8 sequence become code units of their own above the
// Unicode range, so that they still compare equal only to themselves.
constexpr char32_t kStrayByteBase = 0x110000;

// Decodes one character at `pos` and moves `pos` past it.
char32_t next_char(std::string_view text, std::size_t& pos) {
  // The lead byte fixes the sequence length: 0xxxxxxx is ASCII, 110xxxxx starts two bytes,
  // 1110xxxx three and 11110xxx four, and its low bits start the value.
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  }
  // A continuation byte or a byte of 0xF8 and above as lead, or a sequence cut off by the end,
  // consumes only the lead byte: 0xFF becomes 0x110000 + 0xFF.
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return kStrayByteBase + lead;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    // A byte that is not a continuation ends the sequence early; only the lead is consumed, so
    // that byte is decoded afresh on the next call.
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kStrayByteBase + lead;
    }
    value = (value << 6) | (next & 0x3F);
  }
  pos += length;
  return value;
}

Error pattern_error(std::string_view pattern, std::string_view why) {
  return Error{"invalid wildcard pattern \"" + std::string(pattern) + "\": " + std::string(why)};
}

}  // namespace

Result<WildcardPattern> WildcardPattern::compile(std::string_view pattern) {
  WildcardPattern compiled;
  compiled.source_ = std::string(pattern);
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const char32_t c = next_char(pattern, pos);
    if (c == U'*') {
      Kind kind = Kind::Star;
      // Further stars are checked byte by byte, so "**" and "***" each make one DoubleStar token.
      while (pos < pattern.size() && pattern[pos] == '*') {
        kind = Kind::DoubleStar;
        ++pos;
      }
      compiled.tokens_.push_back({kind});
      compiled.literal_ = false;
    } else if (c == U'?') {
      compiled.tokens_.push_back({Kind::AnyChar});
      compiled.literal_ = false;
    } else if (c == U'[') {
      Token token{Kind::Set};
      token.firstRange = static_cast<std::uint32_t>(compiled.ranges_.size());
      if (pos < pattern.size() && pattern[pos] == '!') {
        token.kind = Kind::NegatedSet;
        ++pos;
      }
      bool first = true;
      bool closed = false;
      while (pos < pattern.size()) {
        // A "]" right after "[" or "[!" is a member of the set, not its closing bracket.
        if (pattern[pos] == ']' && !first) {
          ++pos;
          closed = true;
          break;
        }
        first = false;
        const char32_t low = next_char(pattern, pos);
        char32_t high = low;
        // "a-z" is a range; a "-" before the closing "]" stands for itself.
        if (pos + 1 < pattern.size() && pattern[pos] == '-' && pattern[pos + 1] != ']') {
          ++pos;
          high = next_char(pattern, pos);
          if (high < low) return pattern_error(pattern, "range out of order");
        }
        compiled.ranges_.push_back({low, high});
      }
      if (!closed) return pattern_error(pattern, "unclosed \"[\"");
      token.rangeCount = static_cast<std::uint32_t>(compiled.ranges_.size()) - token.firstRange;
      compiled.tokens_.push_back(token);
      compiled.literal_ = false;
    } else {
      Token token{Kind::Char};
      token.ch = c;
      compiled.tokens_.push_back(token);
    }
  }
  return compiled;
}

bool WildcardPattern::in_set(const Token& token, char32_t c) const {
  bool found = false;
  for (std::uint32_t i = 0; i < token.rangeCount && !found; ++i) {
    const Range& range = ranges_[token.firstRange + i];
    found = range.low <= c && c <= range.high;
  }
  // A NegatedSet matches when no range holds c.
  return token.kind == Kind::Set ? found : !found;
}

bool WildcardPattern::matches(std::string_view text) const {
  if (literal_) return text == source_;

  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) chars.push_back(next_char(text, pos));
  const std::size_t n = chars.size();

  // reached[j]: the tokens so far can match exactly the first j characters. One pass
  // per token keeps the cost at tokens times characters, whatever the stars.
  std::vector<char> reached(n + 1, 0);
  std::vector<char> next(n + 1, 0);
  reached[0] = 1;
  for (const Token& token : tokens_) {
    switch (token.kind) {
      case Kind::Star:
      case Kind::DoubleStar:
        // A star may match nothing, so every reached position stays reached; it then extends each
        // reachable position by one character, which for "*" must not be "/".
        next[0] = reached[0];
        for (std::size_t j = 1; j <= n; ++j) {
          const bool extends = next[j - 1] && (token.kind == Kind::DoubleStar || chars[j - 1] != U'/');
          next[j] = reached[j] || extends;
        }
        break;
      default:
        // A one-character token cannot end at position 0. Example: pattern "a*" on "ab/" gives
        // reached {0,1,0,0} after "a", then {0,1,1,0} after "*", because the star stops at "/", so
        // there is no match.
        next[0] = 0;
        for (std::size_t j = 1; j <= n; ++j) {
          const char32_t c = chars[j - 1];
          bool fits = false;
          if (token.kind == Kind::Char) {
            fits = c == token.ch;
          } else if (c != U'/') {
            fits = token.kind == Kind::AnyChar || in_set(token, c);
          }
          next[j] = reached[j - 1] && fits;
        }
        break;
    }
    // Every entry of next is rewritten in each pass, so the swapped-out vector needs no clearing.
    std::swap(reached, next);
  }
  return reached[n] != 0;
}

}  // namespace appshell::context
