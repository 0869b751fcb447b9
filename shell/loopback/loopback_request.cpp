/*
 * Decides what one connection's bytes mean. The stop signal at the very start stops the listener.
 * Otherwise HeadParser reads an HTTP/1.0 or 1.1 head as views into the buffer.
 * decide_loopback_request then uses its Host fields, target and Full-Url field to stop, capture an
 * address, or build a 200 reply carrying the callback page.
 */
#include "shell/loopback/loopback_request.h"

#include <cstring>

#include "base/ascii.h"
#include "shell/loopback/success_page.h"

namespace appshell::shell {
namespace {

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // OR-ing 0x20 maps 'A'–'Z' onto 'a'–'z', so one range check covers both cases; for example 'Q'
  // (0x51) becomes 'q' (0x71).
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  // The zero test is needed because strchr also finds the string's terminating NUL, so a 0 byte
  // from the zero fill would otherwise count as a token character.
  return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Visible ASCII or any byte of a multi-byte sequence; whether those bytes form
// UTF-8 is checked once the target is complete.
bool is_target_char(unsigned char c) { return c > 0x20 && c != 0x7f; }

bool is_value_char(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

class HeadParser {
 public:
  explicit HeadParser(std::string_view bytes) : s_(bytes) {}

  RequestHead run() {
    RequestHead head;
    head.status = parse(head);
    return head;
  }

 private:
  enum class Step { kOk, kEnd, kBad };

  bool at_end() const { return pos_ >= s_.size(); }
  unsigned char peek() const { return static_cast<unsigned char>(s_[pos_]); }

  // A line end is CR LF or LF.
  Step line_end() {
    if (at_end()) return Step::kEnd;
    if (peek() == '\n') {
      ++pos_;
      return Step::kOk;
    }
    if (peek() != '\r') return Step::kBad;
    ++pos_;
    if (at_end()) return Step::kEnd;
    if (peek() != '\n') return Step::kBad;
    ++pos_;
    return Step::kOk;
  }

  Step token(std::string_view& out) {
    const std::size_t start = pos_;
    while (!at_end() && is_token_char(peek())) ++pos_;
    // Running out of bytes inside a token is kEnd even after some characters, since the token may
    // go on in the next read.
    if (at_end()) return Step::kEnd;
    if (pos_ == start) return Step::kBad;
    out = s_.substr(start, pos_ - start);
    return Step::kOk;
  }

  Step expect(char c) {
    if (at_end()) return Step::kEnd;
    if (peek() != static_cast<unsigned char>(c)) return Step::kBad;
    ++pos_;
    return Step::kOk;
  }

  Step version() {
    static constexpr std::string_view kPrefix = "HTTP/1.";
    for (char c : kPrefix) {
      if (const Step step = expect(c); step != Step::kOk) return step;
    }
    if (at_end()) return Step::kEnd;
    if (peek() != '0' && peek() != '1') return Step::kBad;
    ++pos_;
    return line_end();
  }

  HeadStatus parse(RequestHead& head) {
    // Empty lines before the request line are skipped.
    while (!at_end() && (peek() == '\r' || peek() == '\n')) {
      if (const Step step = line_end(); step != Step::kOk) return status_of(step);
    }

    if (const Step step = token(head.method); step != Step::kOk) return status_of(step);
    if (const Step step = expect(' '); step != Step::kOk) return status_of(step);

    const std::size_t target_start = pos_;
    while (!at_end() && is_target_char(peek())) ++pos_;
    // Bytes that end inside the target leave it unset and unchecked for UTF-8, since more of it
    // may still come.
    if (at_end()) return HeadStatus::kPartial;
    if (pos_ == target_start || peek() != ' ') return HeadStatus::kMalformed;
    const std::string_view target = s_.substr(target_start, pos_ - target_start);
    if (!is_valid_utf8(target)) return HeadStatus::kMalformed;
    head.target = target;
    ++pos_;

    if (const Step step = version(); step != Step::kOk) return status_of(step);

    for (;;) {
      if (at_end()) return HeadStatus::kPartial;
      if (peek() == '\r' || peek() == '\n') return status_of(line_end(), HeadStatus::kComplete);
      // The limit is checked before a field is read, so the 33rd field, not the 32nd, gives
      // kTooManyFields, even if that field is incomplete.
      if (head.fields.size() == kMaxHeaderFields) return HeadStatus::kTooManyFields;

      HeaderField field;
      if (const Step step = token(field.name); step != Step::kOk) return status_of(step);
      if (const Step step = expect(':'); step != Step::kOk) return status_of(step);
      while (!at_end() && is_blank(peek())) ++pos_;
      const std::size_t value_start = pos_;
      while (!at_end() && is_value_char(peek())) ++pos_;
      std::size_t value_end = pos_;
      // A byte that is neither a value character nor a line end, such as a NUL from the zero fill
      // in the middle of a line, makes line_end answer kBad.
      if (const Step step = line_end(); step != Step::kOk) return status_of(step);
      // Trailing blanks are trimmed only after the line end is accepted, and leading ones were
      // skipped before value_start, so "Host:  a b \r\n" gives "a b".
      while (value_end > value_start && is_blank(static_cast<unsigned char>(s_[value_end - 1]))) {
        --value_end;
      }
      field.value = s_.substr(value_start, value_end - value_start);
      head.fields.push_back(field);
    }
  }

  static HeadStatus status_of(Step step, HeadStatus ok = HeadStatus::kPartial) {
    switch (step) {
      case Step::kOk: return ok;
      case Step::kEnd: return HeadStatus::kPartial;
      case Step::kBad: break;
    }
    return HeadStatus::kMalformed;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

bool begins_with_stop_signal(std::string_view buffer) {
  if (buffer.size() < kStopSignal.size()) return false;
  for (std::size_t i = 0; i < kStopSignal.size(); ++i) {
    if (static_cast<unsigned char>(buffer[i]) != kStopSignal[i]) return false;
  }
  return true;
}

std::string reply_with(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

bool addressed_to_listener(const RequestHead& head, std::uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  bool any = false;
  for (const HeaderField& field : head.fields) {
    if (!ascii::equals_ignoring_case(field.name, "host")) continue;
    any = true;
    const bool own = field.value == "localhost" + suffix || field.value == "127.0.0.1" + suffix;
    // One Host field that names another address rejects the whole head, even when an earlier one
    // matched.
    if (!own) return false;
  }
  return any;
}

RequestHead parse_request_head(std::string_view bytes) { return HeadParser(bytes).run(); }

LoopbackDecision decide_loopback_request(std::string_view buffer, std::string_view response,
                                         std::uint16_t port) {
  LoopbackDecision decision;
  if (begins_with_stop_signal(buffer)) {
    decision.outcome = LoopbackOutcome::kStop;
    return decision;
  }

  const RequestHead head = parse_request_head(buffer);
  // A kPartial head, from a peer that stopped sending or from a full buffer, is still decided on
  // below.
  if (head.status == HeadStatus::kMalformed || head.status == HeadStatus::kTooManyFields) {
    return decision;  // closed without a reply
  }
  // Only a request sent to the listener's own address may end it or plant the
  // address: a rebinding page's requests carry its own host name.
  const bool own = addressed_to_listener(head, port);
  if (own && head.target == "/exit") {
    decision.outcome = LoopbackOutcome::kStop;
    return decision;
  }

  std::string_view host = "127.0.0.1";
  for (const HeaderField& field : head.fields) {
    if (own && field.name == "Full-Url") {
      decision.outcome = LoopbackOutcome::kStopWithAddress;
      // An empty value still stops the listener, but no event is sent for it.
      decision.address = utf8_lossy(field.value);
      return decision;
    }
    if (field.name == "Host") {
      host = field.value.starts_with("localhost") ? "localhost" : "127.0.0.1";
    }
  }

  decision.reply = reply_with(page_with_callback(response, host, port));
  return decision;
}

}  // namespace appshell::shell
