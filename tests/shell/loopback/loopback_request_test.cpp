// The listener's handling of one connection's bytes, without sockets.
#include "shell/loopback/loopback_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/loopback/success_page.h"

namespace appshell::shell {
namespace {

// What the listener's read produces: the received bytes, then the zero fill.
std::string buffer_of(std::string_view received) {
  // Input longer than the buffer is cut to kLoopbackBufferSize; shorter input is followed by '\0'
  // up to that size.
  std::string buffer(kLoopbackBufferSize, '\0');
  std::copy_n(received.begin(), std::min(received.size(), buffer.size()), buffer.begin());
  return buffer;
}

// Builds count lines of the form "X-Field-i: v\r\n". The tests use it to probe the 32-field limit
// from both sides.
std::string fields(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "X-Field-" + std::to_string(i) + ": v\r\n";
  return text;
}

// Same expected reply as in the socket tests, with the port written out as 8042.
std::string page_reply(std::string_view host) {
  const std::string body = page_with_callback(success_page(), host, 8042);
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The success page is a fixed 378 bytes of seven lines, and the reply's Content-Length is derived
// from it.
TEST(SuccessPage, HasSevenLinesAnd378Bytes) {
  const std::string_view page = success_page();
  EXPECT_EQ(page.size(), 378u);
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 6);
  // This prefix is 25 bytes: "<html>" is 6, the newline 1, twelve spaces 12 and "<head>" 6. The
  // script is inserted at that offset.
  EXPECT_TRUE(page.starts_with("<html>\n            <head><title>Authentication Successful"));
  EXPECT_TRUE(page.ends_with("</body>\n            </html>"));
}

TEST(SuccessPage, CallbackScriptGoesAfterEveryHead) {
  const std::string script = full_url_callback_script("localhost", 8042);
  EXPECT_EQ(script,
            "<script>fetch(\"http://localhost:8042/cb\",{headers:{\"Full-Url\":"
            "window.location.href}})</script>");
  EXPECT_EQ(script.size(), 94u);

  for (std::string_view host : {"localhost", "127.0.0.1"}) {
    const std::string body = page_with_callback(success_page(), host, 8042);
    EXPECT_EQ(body.size(), 472u);
    // substr(25) is the page after its first "<head>", so the script sits directly after that tag.
    EXPECT_EQ(body, "<html>\n            <head>" + full_url_callback_script(host, 8042) +
                        std::string(success_page().substr(25)));
  }
  // The script goes after every "<head>" in the page, not only the first. A page without one is
  // returned unchanged.
  EXPECT_EQ(page_with_callback("<head>a<head>", "h", 1),
            "<head>" + full_url_callback_script("h", 1) + "a<head>" + full_url_callback_script("h", 1));
  EXPECT_EQ(page_with_callback("no head here", "h", 1), "no head here");
}

// target and field_count are checked only for kComplete and kPartial. A partial head reports what
// was parsed before the cut.
struct HeadCase {
  const char* name;
  std::string bytes;
  HeadStatus status;
  std::optional<std::string> target;
  std::size_t field_count;
};
void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.name; }

class ParseRequestHead : public ::testing::TestWithParam<HeadCase> {};

// Checks the status first; target and fields are compared only when the status is expected to
// carry them.
TEST_P(ParseRequestHead, Classifies) {
  const HeadCase& c = GetParam();
  const RequestHead head = parse_request_head(c.bytes);
  ASSERT_EQ(head.status, c.status);
  if (c.status == HeadStatus::kComplete || c.status == HeadStatus::kPartial) {
    EXPECT_EQ(head.target, c.target);
    EXPECT_EQ(head.fields.size(), c.field_count);
  }
}

using S = HeadStatus;
// Lines may end in LF alone, leading empty lines are skipped, and any token is taken as the
// method. The target must be valid UTF-8, the version must be upper-case HTTP/1.x, single spaces
// must separate the parts, and 33 fields exceed the limit. "cut_in_field" counts only Host,
// because the Full-Url line has not ended. A NUL after a complete field is malformed, not partial.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRequestHead,
    ::testing::Values(
        HeadCase{"crlf", "GET /a?b=c HTTP/1.1\r\nHost: x\r\n\r\n", S::kComplete, "/a?b=c", 1},
        HeadCase{"lf_only", "GET / HTTP/1.0\nHost: x\nA: b\n\n", S::kComplete, "/", 2},
        HeadCase{"leading_empty_lines", "\r\n\nGET / HTTP/1.1\r\n\r\n", S::kComplete, "/", 0},
        HeadCase{"utf8_target", "GET /caf\xc3\xa9 HTTP/1.1\r\n\r\n", S::kComplete,
                 "/caf\xc3\xa9", 0},
        HeadCase{"any_method_token", "X-Y.Z /t HTTP/1.1\r\n\r\n", S::kComplete, "/t", 0},
        HeadCase{"thirty_two_fields", "GET / HTTP/1.1\r\n" + fields(32) + "\r\n", S::kComplete,
                 "/", 32},
        HeadCase{"thirty_three_fields", "GET / HTTP/1.1\r\n" + fields(33) + "\r\n",
                 S::kTooManyFields, {}, 0},
        HeadCase{"non_utf8_target", "GET /\xff HTTP/1.1\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"surrogate_in_target", "GET /\xed\xa0\x80 HTTP/1.1\r\n\r\n", S::kMalformed, {},
                 0},
        HeadCase{"version_2", "GET / HTTP/2.0\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"version_lower_case", "GET / http/1.1\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"two_spaces", "GET  / HTTP/1.1\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"no_target", "GET HTTP/1.1\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"space_first", " GET / HTTP/1.1\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"field_without_colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"space_before_colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", S::kMalformed, {},
                 0},
        HeadCase{"folded_line", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"bare_cr", "GET / HTTP/1.1\rHost: x\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"control_in_value", "GET / HTTP/1.1\r\nA: b\x01\r\n\r\n", S::kMalformed, {}, 0},
        HeadCase{"nul_after_field", std::string("GET / HTTP/1.1\r\nA: b\r\n") + '\0', S::kMalformed,
                 {}, 0},
        HeadCase{"empty", "", S::kPartial, {}, 0},
        HeadCase{"cut_in_target", "GET /abc", S::kPartial, {}, 0},
        HeadCase{"cut_after_target", "GET /abc HTTP/1", S::kPartial, "/abc", 0},
        HeadCase{"cut_in_field", "GET /abc HTTP/1.1\r\nHost: x\r\nFull-Url: y", S::kPartial,
                 "/abc", 1},
        HeadCase{"cut_between_cr_and_lf", "GET / HTTP/1.1\r\nA: b\r", S::kPartial, "/", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Spaces and tabs are trimmed from both ends of a value, inner blanks are kept, and an empty value
// is allowed.
TEST(ParseRequestHead, FieldValuesLoseSurroundingBlanks) {
  const RequestHead head = parse_request_head("GET / HTTP/1.1\r\nA: \t v w \t\r\nB:\r\n\r\n");
  ASSERT_EQ(head.status, HeadStatus::kComplete);
  ASSERT_EQ(head.fields.size(), 2u);
  EXPECT_EQ(head.fields[0].name, "A");
  EXPECT_EQ(head.fields[0].value, "v w");
  EXPECT_EQ(head.fields[1].value, "");
}

// A cut multi-byte sequence yields one replacement. Overlong, surrogate and above-range sequences
// yield one replacement per byte: two, three and four here.
TEST(Utf8Lossy, ReplacesEachInvalidSequence) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a\xc3\xa9z", "a\xc3\xa9z"},
      {"a\xffz", "a" + fffd + "z"},
      {"\xe2\x82", fffd},                     // cut three-byte sequence: one replacement
      {"\xe2\x82z", fffd + "z"},
      {"\xc0\xaf", fffd + fffd},              // overlong
      {"\xed\xa0\x80", fffd + fffd + fffd},   // surrogate
      {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
    // is_valid_utf8 must be true exactly when the lossy conversion leaves the input unchanged.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

// address is non-empty only when a Full-Url value is captured. A reply of nullopt means the
// connection is closed with no bytes written.
struct DecisionCase {
  const char* name;
  std::string received;
  LoopbackOutcome outcome;
  std::optional<std::string> reply;  // nullopt: closed without a reply
  std::string address;
};
void PrintTo(const DecisionCase& c, std::ostream* out) { *out << c.name; }

class DecideLoopbackRequest : public ::testing::TestWithParam<DecisionCase> {};

// The decision is given the whole zero-filled buffer, as the listener passes it, not only the
// received bytes.
TEST_P(DecideLoopbackRequest, Decides) {
  const DecisionCase& c = GetParam();
  const LoopbackDecision decision =
      decide_loopback_request(buffer_of(c.received), success_page(), 8042);
  EXPECT_EQ(decision.outcome, c.outcome);
  EXPECT_EQ(decision.reply, c.reply);
  EXPECT_EQ(decision.address, c.address);
}

const std::string kStop = "\x20\x40\x14\x43";
// A buffer filled with one token and no line end. It still gets the page, because a full buffer is
// decided on as it stands.
const std::string kFull = std::string(kLoopbackBufferSize, 'x');
using O = LoopbackOutcome;

// A request line and fields that fill the whole buffer, cut in the middle of
// the last field's value.
std::string filling_buffer(std::string_view last_field) {
  // The padding leaves exactly 10 bytes after last_field, and these are filled with 'q'. When
  // last_field ends in "\r\n", the q's begin a new unfinished line and Full-Url is complete.
  // Otherwise they extend the Full-Url value up to the buffer end.
  std::string head = "GET /cb HTTP/1.1\r\nHost: localhost:8042\r\nX-Pad: ";
  const std::size_t pad = kLoopbackBufferSize - head.size() - 2 - last_field.size() - 10;
  head += std::string(pad, 'p') + "\r\n";
  head += last_field;
  head += std::string(kLoopbackBufferSize - head.size(), 'q');
  return head;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecideLoopbackRequest,
    ::testing::Values(
        DecisionCase{"redirect_localhost",
                     "GET /?code=c&state=s HTTP/1.1\r\nHost: localhost:8042\r\n\r\n",
                     O::kKeepListening, page_reply("localhost"), ""},
        DecisionCase{"redirect_ip", "GET /?code=c&state=s HTTP/1.1\r\nHost: 127.0.0.1:8042\r\n\r\n",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"no_host", "GET / HTTP/1.1\r\n\r\n", O::kKeepListening,
                     page_reply("127.0.0.1"), ""},
        DecisionCase{"later_host_wins", "GET / HTTP/1.1\r\nHost: localhost\r\nHost: x\r\n\r\n",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"host_upper_case_value", "GET / HTTP/1.1\r\nHost: LOCALHOST\r\n\r\n",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"host_name_lower_case", "GET / HTTP/1.1\r\nhost: localhost\r\n\r\n",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"favicon", "GET /favicon.ico HTTP/1.1\r\nHost: localhost\r\n\r\n",
                     O::kKeepListening, page_reply("localhost"), ""},
        DecisionCase{"cb_without_field", "GET /cb HTTP/1.1\r\nHost: localhost\r\n\r\n",
                     O::kKeepListening, page_reply("localhost"), ""},
        DecisionCase{"full_url_other_case", "GET /cb HTTP/1.1\r\nfull-url: http://a/\r\n\r\n",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"exit_with_slash", "GET /exit/ HTTP/1.1\r\n\r\n", O::kKeepListening,
                     page_reply("127.0.0.1"), ""},
        DecisionCase{"exit_with_query", "GET /exit?x HTTP/1.1\r\n\r\n", O::kKeepListening,
                     page_reply("127.0.0.1"), ""},
        DecisionCase{"stop_signal_later", "GET / HTTP/1.1\r\n\r\n" + kStop, O::kKeepListening,
                     page_reply("127.0.0.1"), ""},
        DecisionCase{"thirty_two_fields", "GET / HTTP/1.1\r\n" + fields(32) + "\r\n",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"full_url_cut_by_full_buffer", filling_buffer("Full-Url: http://x/"),
                     O::kKeepListening, page_reply("localhost"), ""},
        DecisionCase{"stop_signal", kStop, O::kStop, std::nullopt, ""},
        DecisionCase{"stop_signal_then_data", kStop + "GET / HTTP/1.1\r\n\r\n", O::kStop,
                     std::nullopt, ""},
        DecisionCase{"exit", "GET /exit HTTP/1.1\r\nHost: localhost:8042\r\n\r\n", O::kStop,
                     std::nullopt, ""},
        DecisionCase{"exit_any_method", "POST /exit HTTP/1.0\r\nHost: 127.0.0.1:8042\r\n\r\n",
                     O::kStop, std::nullopt, ""},
        DecisionCase{"capture", "GET /cb HTTP/1.1\r\nHost: localhost:8042\r\nFull-Url: http://localhost:8042/?code=c&state=s\r\n\r\n",
                     O::kStopWithAddress, std::nullopt, "http://localhost:8042/?code=c&state=s"},
        DecisionCase{"capture_host_after_full_url",
                     "GET /cb HTTP/1.1\r\nFull-Url: http://localhost:8042/?code=c#frag\r\nhost: 127.0.0.1:8042\r\n\r\n",
                     O::kStopWithAddress, std::nullopt, "http://localhost:8042/?code=c#frag"},
        DecisionCase{"capture_any_target", "GET /exit/ HTTP/1.1\r\nHost: localhost:8042\r\nFull-Url: u\r\n\r\n",
                     O::kStopWithAddress, std::nullopt, "u"},
        DecisionCase{"first_full_url_wins", "GET /cb HTTP/1.1\r\nHost: localhost:8042\r\nFull-Url: a\r\nFull-Url: b\r\n\r\n",
                     O::kStopWithAddress, std::nullopt, "a"},
        DecisionCase{"capture_replaces_bad_utf8", "GET /cb HTTP/1.1\r\nHost: localhost:8042\r\nFull-Url: a\xffz\r\n\r\n",
                     O::kStopWithAddress, std::nullopt, "a\xEF\xBF\xBDz"},
        DecisionCase{"empty_full_url", "GET /cb HTTP/1.1\r\nHost: localhost:8042\r\nFull-Url:\r\n\r\n",
                     O::kStopWithAddress, std::nullopt, ""},
        // Requests not addressed to the listener itself get the page, to no effect.
        DecisionCase{"exit_without_host", "GET /exit HTTP/1.1\r\n\r\n", O::kKeepListening,
                     page_reply("127.0.0.1"), ""},
        DecisionCase{"exit_rebound_host", "GET /exit HTTP/1.1\r\nHost: rebind.example:8042\r\n\r\n",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"capture_without_host", "GET /cb HTTP/1.1\r\nFull-Url: http://a/\r\n\r\n",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"capture_rebound_host",
                     "GET /cb HTTP/1.1\r\nHost: rebind.example:8042\r\nFull-Url: http://a/\r\n\r\n",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"capture_host_without_port",
                     "GET /cb HTTP/1.1\r\nHost: localhost\r\nFull-Url: http://a/\r\n\r\n",
                     O::kKeepListening, page_reply("localhost"), ""},
        DecisionCase{"capture_host_other_port",
                     "GET /cb HTTP/1.1\r\nHost: localhost:80420\r\nFull-Url: http://a/\r\n\r\n",
                     O::kKeepListening, page_reply("localhost"), ""},
        DecisionCase{"capture_host_with_suffix",
                     "GET /cb HTTP/1.1\r\nHost: localhost:8042.rebind.example\r\nFull-Url: http://a/\r\n\r\n",
                     O::kKeepListening, page_reply("localhost"), ""},
        DecisionCase{"capture_second_foreign_host",
                     "GET /cb HTTP/1.1\r\nHost: localhost:8042\r\nFull-Url: http://a/\r\nHOST: rebind.example\r\n\r\n",
                     O::kKeepListening, page_reply("localhost"), ""},
        DecisionCase{"capture_in_full_buffer", filling_buffer("Full-Url: http://x/\r\n"),
                     O::kStopWithAddress, std::nullopt, "http://x/"},
        DecisionCase{"exit_cut_by_full_buffer",
                     std::string(kLoopbackBufferSize - 5 - 4, '\n') + "GET /exit",
                     O::kKeepListening, page_reply("127.0.0.1"), ""},
        DecisionCase{"empty_connection", "", O::kKeepListening, std::nullopt, ""},
        DecisionCase{"incomplete_head", "GET /?code=c HTTP/1.1\r\nHost: localhost\r\n",
                     O::kKeepListening, std::nullopt, ""},
        DecisionCase{"incomplete_capture", "GET /cb HTTP/1.1\r\nFull-Url: http://x/",
                     O::kKeepListening, std::nullopt, ""},
        DecisionCase{"thirty_three_fields", "GET / HTTP/1.1\r\n" + fields(33) + "\r\n",
                     O::kKeepListening, std::nullopt, ""},
        DecisionCase{"full_url_after_33_fields",
                     "GET / HTTP/1.1\r\n" + fields(33) + "Full-Url: u\r\n\r\n", O::kKeepListening,
                     std::nullopt, ""},
        DecisionCase{"malformed", "hello\r\n\r\n", O::kKeepListening, std::nullopt, ""},
        DecisionCase{"half_stop_signal", "\x20\x40", O::kKeepListening, std::nullopt, ""},
        DecisionCase{"token_filling_buffer", kFull, O::kKeepListening, page_reply("127.0.0.1"),
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The reply has one Content-Length field of 472 followed by exactly 472 body bytes. The script
// targets localhost:8042 because the Host field names localhost.
TEST(DecideLoopbackRequest, ReplyHasOneFieldAndTheBodyLength) {
  const LoopbackDecision decision = decide_loopback_request(
      buffer_of("GET /?code=c&state=s HTTP/1.1\r\nHost: localhost:8042\r\n\r\n"), success_page(),
      8042);
  ASSERT_TRUE(decision.reply.has_value());
  const std::string& reply = *decision.reply;
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 472\r\n\r\n";
  ASSERT_TRUE(reply.starts_with(head));
  EXPECT_EQ(reply.size(), head.size() + 472);
  EXPECT_NE(reply.find("fetch(\"http://localhost:8042/cb\""), std::string::npos);
}

}  // namespace
}  // namespace appshell::shell
