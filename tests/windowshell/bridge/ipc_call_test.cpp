#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windowshell/bridge/ipc_call.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;

// Copies each char of the text into Bytes, one byte per char.
Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Headers of a valid call: a callback id above INT32_MAX that must parse as unsigned 32-bit, error
// id 7, the key, a sender stamp and an origin. Only the Content-Type changes between cases.
HeaderList call_headers(std::string type = "application/json") {
  return {{"Content-Type", std::move(type)},
          {"Appshell-Callback", "4000000000"},
          {"Appshell-Error", "7"},
          {"Appshell-Invoke-Key", "k"},
          {"appshell-sender", "4000000000-7.00"},
          {"Origin", "appshell://localhost"}};
}

TEST(SchemeCall, ReadsNameIdsAndJsonBody) {
  auto body = bytes_of(R"({"message":"hi"})");
  // The path is percent-decoded, %3A to ':' and %7C to '|', which gives the module command name.
  auto got = parse_scheme_call("ipc://localhost/plugin%3Adialog%7Cmessage", call_headers(), body);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->cmd, "plugin:dialog|message");
  EXPECT_EQ(got->callback, 4000000000u);
  EXPECT_EQ(got->error, 7u);
  EXPECT_EQ(std::get<json>(got->payload), json({{"message", "hi"}}));
  // The bridge's own headers, the key and the sender stamp above all, never reach a
  // command.
  for (const auto& [name, value] : got->headers) {
    EXPECT_NE(name, "Appshell-Invoke-Key");
    EXPECT_NE(name, "Appshell-Callback");
    EXPECT_NE(name, "Appshell-Sender");
  }
  // Of the six headers, only Content-Type and Origin remain.
  EXPECT_EQ(got->headers.size(), 2u);
}

// The Content-Type picks the payload. Octet-stream gives raw bytes, and an empty body gives empty
// Bytes. JSON text is parsed, with an empty body taken as the empty object. text/plain with a
// charset is also parsed as JSON here.
TEST(SchemeCall, BodyForms) {
  struct Case {
    std::string type;
    std::string body;
    InvokeArgs payload;
  };
  const std::vector<Case> cases = {
      {"application/octet-stream", std::string("\0\1\xff", 3), Bytes{0, 1, 255}},
      {"application/octet-stream", "", Bytes{}},
      {"application/json", "", json::object()},
      {"application/json", "[1,2]", json::array({1, 2})},
      {"text/plain;charset=UTF-8", "\"x\"", json("x")},
  };
  for (const auto& c : cases) {
    auto got = parse_scheme_call("ipc://localhost/start_server", call_headers(c.type), bytes_of(c.body));
    ASSERT_TRUE(got.ok()) << c.type << " " << got.error();
    EXPECT_EQ(got->payload, c.payload) << c.type << " " << c.body;
  }
}

// Header names match whatever their case. The bridge's headers are removed in any case, so none is
// left for the command.
TEST(SchemeCall, HeaderNamesAreCaseInsensitive) {
  HeaderList headers = {{"appshell-callback", "1"}, {"APPSHELL-ERROR", "2"}, {"appshell-invoke-key", "k"}};
  auto got = parse_scheme_call("ipc://localhost/a", headers, {});
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->callback, 1u);
  EXPECT_EQ(got->error, 2u);
  EXPECT_TRUE(got->headers.empty());
}

// Refused cases: a scheme other than ipc, an empty command, a truncated or non-hex percent escape,
// a missing callback header, a negative, 33-bit or non-numeric id, and a body that is not valid
// JSON.
TEST(SchemeCall, RefusesWhatIsNoCall) {
  struct Case {
    std::string url;
    HeaderList headers;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"appshell://localhost/a", call_headers(), "{}"},
      {"ipc://localhost/", call_headers(), "{}"},
      {"ipc://localhost/a%2", call_headers(), "{}"},
      {"ipc://localhost/a%zz", call_headers(), "{}"},
      {"ipc://localhost/a", {{"Appshell-Error", "1"}}, "{}"},
      {"ipc://localhost/a", {{"Appshell-Callback", "1"}, {"Appshell-Error", "-1"}}, "{}"},
      {"ipc://localhost/a", {{"Appshell-Callback", "4294967296"}, {"Appshell-Error", "1"}}, "{}"},
      {"ipc://localhost/a", {{"Appshell-Callback", "1x"}, {"Appshell-Error", "1"}}, "{}"},
      {"ipc://localhost/a", call_headers(), "{not json"},
  };
  for (const auto& c : cases) {
    auto got = parse_scheme_call(c.url, c.headers, bytes_of(c.body));
    EXPECT_FALSE(got.ok()) << c.url;
  }
}

// The key is read only from the exact prefix {"invokeKey":" at the very start, up to the next
// quote. A leading space, a space before the colon, a key that is not first, an unterminated value
// and empty text all give the empty string, the same as an empty key.
TEST(MessageCall, TheKeyIsTheLeadingFieldOnly) {
  struct Case {
    std::string text;
    std::string key;
  };
  const std::vector<Case> cases = {
      {R"({"invokeKey":"k1","cmd":"a"})", "k1"},
      {R"({"invokeKey":"","cmd":"a"})", ""},
      // Anywhere else, or not first, it is no key.
      {R"({"cmd":"a","invokeKey":"k1"})", ""},
      {R"( {"invokeKey":"k1","cmd":"a"})", ""},
      {R"({"invokeKey" :"k1"})", ""},
      {R"({"invokeKey":"k1)", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(message_key(c.text), c.key) << c.text;
}

// Headers come from options.headers. The lower-case key header among them is dropped, leaving only
// x-a.
TEST(MessageCall, ReadsTheCall) {
  auto got = parse_message_call(
      R"({"cmd":"plugin:event|emit","callback":1,"error":2,"payload":{"event":"e"},)"
      R"("options":{"headers":{"x-a":"b","appshell-invoke-key":"leak"}},"invokeKey":"k"})");
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got->cmd, "plugin:event|emit");
  EXPECT_EQ(got->callback, 1u);
  EXPECT_EQ(got->error, 2u);
  EXPECT_EQ(std::get<json>(got->payload), json({{"event", "e"}}));
  ASSERT_EQ(got->headers.size(), 1u);
  EXPECT_EQ(got->headers[0], (std::pair<std::string, std::string>{"x-a", "b"}));
}

// Without "payload" the payload is the empty object, and a byte array sent as a message stays a
// JSON array rather than Bytes. Neither call needs invokeKey to parse.
TEST(MessageCall, MissingPayloadIsTheEmptyObjectAndBytesStayAnArray) {
  auto bare = parse_message_call(R"({"cmd":"a","callback":1,"error":2,"invokeKey":"k"})");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(std::get<json>(bare->payload), json::object());
  auto bytes = parse_message_call(R"({"cmd":"a","callback":1,"error":2,"payload":[1,2,255]})");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(std::get<json>(bytes->payload), json::array({1, 2, 255}));
}

// Refused cases: empty text, non-object JSON, an empty or non-string cmd, a missing error id, and
// a negative or fractional id.
TEST(MessageCall, RefusesWhatIsNoCall) {
  for (const char* text : {"", "[]", "\"cmd\"", R"({"cmd":"","callback":1,"error":2})",
                           R"({"cmd":"a","callback":1})", R"({"cmd":"a","callback":-1,"error":2})",
                           R"({"cmd":"a","callback":1.5,"error":2})",
                           R"({"cmd":7,"callback":1,"error":2})"}) {
    EXPECT_FALSE(parse_message_call(text).ok()) << text;
  }
}

// Resolve maps to status 200 and reject to 400. JSON, text and byte outcomes set application/json,
// text/plain or application/octet-stream. Every answer carries Access-Control-Allow-Origin "*".
// Ordered JSON keeps "z" before "a".
TEST(SchemeAnswer, StatusTypeAndCorsHeader) {
  struct Case {
    CallOutcome outcome;
    int status;
    std::string type;
    std::string body;
  };
  const std::vector<Case> cases = {
      {CallOutcome::resolve(json(8042)), 200, "application/json", "8042"},
      {CallOutcome::reject(json("Command x not found")), 400, "application/json", "\"Command x not found\""},
      {CallOutcome::resolve_text("plain"), 200, "text/plain", "plain"},
      {CallOutcome::reject_text("bad"), 400, "text/plain", "bad"},
      {CallOutcome::resolve_bytes(Bytes{0, 255}), 200, "application/octet-stream", std::string("\0\xff", 2)},
      {CallOutcome::resolve_ordered(nlohmann::ordered_json::parse(R"({"z":1,"a":2})")), 200, "application/json",
       R"({"z":1,"a":2})"},
  };
  for (const auto& c : cases) {
    HttpResponse out = encode_scheme_answer(c.outcome);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(std::string(out.body.begin(), out.body.end()), c.body);
    std::string type, origin;
    for (const auto& [name, value] : out.headers) {
      if (name == "Content-Type") type = value;
      if (name == "Access-Control-Allow-Origin") origin = value;
    }
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(origin, "*");
  }
}

// script_value gives the JavaScript expression the page receives. JSON appears as its text. Text
// appears as a JSON string literal, with invalid UTF-8 replaced by the replacement character.
// Bytes appear as the buffer of a Uint8Array, including the empty one.
TEST(ScriptValue, FormsAsThePageReceivesThem) {
  struct Case {
    CallOutcome outcome;
    std::string script;
  };
  const std::vector<Case> cases = {
      {CallOutcome::resolve(json({{"a", 1}})), R"({"a":1})"},
      {CallOutcome::resolve_text("say \"hi\""), R"("say \"hi\"")"},
      {CallOutcome::resolve_text("bad \xff utf-8"), "\"bad \xEF\xBF\xBD utf-8\""},
      {CallOutcome::resolve_bytes(Bytes{}), "new Uint8Array([]).buffer"},
      {CallOutcome::resolve_bytes(Bytes{0, 10, 255}), "new Uint8Array([0,10,255]).buffer"},
      {CallOutcome::resolve_ordered(nlohmann::ordered_json::parse(R"({"rid":1,"body":null})")), R"({"rid":1,"body":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_value(c.outcome), c.script);
  // callback_script puts the value into runCallback(id, value), guarded by a check that the
  // internals object exists.
  EXPECT_EQ(callback_script(42, "null"),
            "window.__APPSHELL_INTERNALS__&&window.__APPSHELL_INTERNALS__.runCallback(42,null)");
}

}  // namespace
}  // namespace appshell::windowshell
