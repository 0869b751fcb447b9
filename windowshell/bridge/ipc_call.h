#pragma once
// The two forms in which a page's call reaches the shell, and the forms of the answer.
//
// Scheme form: POST ipc://localhost/<URI-component encoding of the command name>
//   headers  Appshell-Callback: <success id>   Appshell-Error: <failure id>
//            Appshell-Invoke-Key: <per-run key>
//            Appshell-Sender: <sender stamp>.<proof> (the backend checks the proof and
//            hands on the stamp; see sender_stamp)
//            Content-Type: application/octet-stream for raw bytes, anything else
//            for JSON text (an empty JSON body is the empty object)
//   Every other header of the request is one of the call's options.headers.
//   Answer   status 200 for success, 400 for failure; Content-Type application/json
//            (a JSON value), text/plain (a text) or application/octet-stream (raw
//            bytes); Access-Control-Allow-Origin, because the page's origin is another
//            scheme. The Content-Type goes into the header list itself: WebKitGTK
//            hides it from the page otherwise.
// Message form (once the scheme has failed in a document): the call's JSON text
//   {"invokeKey":"<per-run key>",cmd, callback, error, payload, options}, the key
//   first so that it is compared before the text is parsed, posted to the "ipc"
//   message handler; byte payloads arrive as JSON arrays of numbers. It is answered
//   by running runCallback in the page (callback_script).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/http_response.h"
#include "base/result.h"
#include "windowshell/invocation.h"
#include "windowshell/scheme.h"

namespace appshell::windowshell {

inline constexpr std::string_view kIpcScheme = "ipc";
inline constexpr std::string_view kIpcBase = "ipc://localhost/";
inline constexpr std::string_view kKeyHeader = "Appshell-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Appshell-Callback";
inline constexpr std::string_view kErrorHeader = "Appshell-Error";
inline constexpr std::string_view kMessageKeyPrefix = "{\"invokeKey\":\"";

struct IpcCall {
  std::string cmd;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  InvokeArgs payload = nlohmann::json::object();
  HeaderList headers;  // options.headers
};

// The call, or the reason why it is not one. Its key is compared before (the
// Appshell-Invoke-Key header; message_key).
Result<IpcCall> parse_scheme_call(std::string_view url, const HeaderList& headers,
                                  std::span<const std::uint8_t> body);
Result<IpcCall> parse_message_call(std::string_view text);

// The key that a message text carries in its leading field; empty when it does not
// begin with one.
std::string_view message_key(std::string_view text);

// What the top-level document stamps a scheme call with: its two callback ids, so
// that a stamp does not carry over to another call.
std::string sender_stamp(std::uint32_t callback, std::uint32_t error);

// The scheme form of a command's answer.
HttpResponse encode_scheme_answer(CallOutcome outcome);

// An answer for a request that carried no usable call (status 400, a text).
HttpResponse malformed_call_answer(std::string_view reason);

// The JavaScript expression of an answer's value as the page receives it: the JSON
// value, a string for a text, an ArrayBuffer for raw bytes.
std::string script_value(const CallOutcome& outcome);

// Script that hands `value_expression` to runCallback(id) in the page, if the bridge
// is there.
std::string callback_script(std::uint32_t id, std::string_view value_expression);

// Header names compare without regard to ASCII case.
bool same_header_name(std::string_view a, std::string_view b);
// The value of the first header named `name`; null when there is none.
const std::string* find_header(const HeaderList& headers, std::string_view name);

// JSON text that is safe to embed in a script: invalid UTF-8 is replaced, not thrown.
std::string json_text(const nlohmann::json& value);
std::string ordered_json_text(const nlohmann::ordered_json& value);

}  // namespace appshell::windowshell
