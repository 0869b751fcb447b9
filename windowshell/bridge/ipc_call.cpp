/*
 * Turns a page's call, in either transport form, into an IpcCall, and turns a command's outcome
 * back into an answer. For a scheme call, the command comes from the URL path: it is cut at "?" or
 * "#" and percent-decoded strictly. The callback ids come from headers, and the payload is either
 * raw bytes or JSON, as Content-Type says. For a message call, the same fields are read from one
 * JSON object. In both forms, the bridge's own headers are kept out of the call's headers. Answers
 * leave either as an HttpResponse or as a script expression passed to runCallback.
 */
#include "windowshell/bridge/ipc_call.h"

#include <charconv>
#include <optional>

#include "base/ascii.h"
#include "base/json_integer.h"

namespace appshell::windowshell {
namespace {

// Unlike serving's lenient decoding, a "%" not followed by two hex digits makes the
// command name unusable.
std::optional<std::string> strict_percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // A "%" needs two more characters: in "a%4" (size 3) the "%" is at 1, 1+2 = 3 is not below 3,
    // so the name is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = ascii::hex_digit_value(text[i + 1]);
    int lo = ascii::hex_digit_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For "%41", hi is 4 and lo is 1, giving 4*16+1 = 65.
    out.push_back(static_cast<char>(hi * 16 + lo));
    // This skips both hex digits; the loop's own ++i then moves past the second.
    i += 2;
  }
  return out;
}

// The whole text must be decimal digits that fit 32 bits: "12a" stops at "a" and is refused, and
// "4294967296" is out of range and refused.
std::optional<std::uint32_t> parse_id(std::string_view text) {
  std::uint32_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An absent field gives none; a present one is accepted only when json_integer converts it to a
// 32-bit unsigned value.
std::optional<std::uint32_t> json_id(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  return json_integer<std::uint32_t>(*it);
}

// These four headers belong to the transport, so they never reach a command's options.headers.
bool is_bridge_header(std::string_view name) {
  return same_header_name(name, kKeyHeader) || same_header_name(name, kCallbackHeader) ||
         same_header_name(name, kErrorHeader) || same_header_name(name, kSenderStampHeader);
}

}  // namespace

bool same_header_name(std::string_view a, std::string_view b) { return ascii::equals_ignoring_case(a, b); }

const std::string* find_header(const HeaderList& headers, std::string_view name) {
  // The scan is linear and the first match wins, so a repeated header's later values are ignored.
  for (const auto& [key, value] : headers)
    if (same_header_name(key, name)) return &value;
  return nullptr;
}

Result<IpcCall> parse_scheme_call(std::string_view url, const HeaderList& headers,
                                  std::span<const std::uint8_t> body) {
  // The prefix comparison is exact and case-sensitive.
  if (!url.starts_with(kIpcBase)) return Error{"not an ipc address"};
  std::string_view path = url.substr(kIpcBase.size());
  // "cmd?x#y" leaves "cmd"; with neither sign present, npos keeps the whole path.
  path = path.substr(0, path.find_first_of("?#"));
  auto cmd = strict_percent_decode(path);
  if (!cmd || cmd->empty()) return Error{"the address names no command"};

  const std::string* callback = find_header(headers, kCallbackHeader);
  const std::string* error = find_header(headers, kErrorHeader);
  auto callback_id = callback ? parse_id(*callback) : std::nullopt;
  auto error_id = error ? parse_id(*error) : std::nullopt;
  // Both ids must be present and parse; one alone is not a call.
  if (!callback_id || !error_id) return Error{"the call carries no callback ids"};

  IpcCall call;
  call.cmd = std::move(*cmd);
  call.callback = *callback_id;
  call.error = *error_id;
  const std::string* type = find_header(headers, "Content-Type");
  // The header name is matched without regard to case, but the value by exact prefix, so a
  // trailing "; parameter" still selects bytes.
  if (type && type->starts_with("application/octet-stream")) {
    call.payload = Bytes(body.begin(), body.end());
  } else if (body.empty()) {
    // An empty body that is not marked as bytes stands for the empty object.
    call.payload = nlohmann::json::object();
  } else {
    // With exceptions turned off, bad JSON yields a discarded value instead of throwing.
    auto parsed = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded()) return Error{"the call's body is not JSON"};
    call.payload = std::move(parsed);
  }
  for (const auto& [name, value] : headers)
    if (!is_bridge_header(name)) call.headers.emplace_back(name, value);
  return call;
}

// The key runs from the prefix to the next double quote, with no unescaping; text without a
// closing quote yields empty.
std::string_view message_key(std::string_view text) {
  if (!text.starts_with(kMessageKeyPrefix)) return {};
  std::string_view rest = text.substr(kMessageKeyPrefix.size());
  std::size_t end = rest.find('"');
  return end == std::string_view::npos ? std::string_view{} : rest.substr(0, end);
}

// Callback 3 and error 4 give "3-4".
std::string sender_stamp(std::uint32_t callback, std::uint32_t error) {
  return std::to_string(callback) + "-" + std::to_string(error);
}

Result<IpcCall> parse_message_call(std::string_view text) {
  auto message = nlohmann::json::parse(text, nullptr, false);
  // Valid JSON that is not an object, such as an array or a number, is refused too.
  if (message.is_discarded() || !message.is_object()) return Error{"the message is not a JSON object"};

  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty())
    return Error{"the message names no command"};
  auto callback_id = json_id(message, "callback");
  auto error_id = json_id(message, "error");
  if (!callback_id || !error_id) return Error{"the call carries no callback ids"};

  IpcCall call;
  call.cmd = cmd->get<std::string>();
  call.callback = *callback_id;
  call.error = *error_id;
  // An absent or null payload leaves the default empty object.
  if (auto payload = message.find("payload"); payload != message.end() && !payload->is_null())
    call.payload = std::move(*payload);
  // Options or headers that are not objects, and header values that are not strings, are skipped
  // without failing the call.
  if (auto options = message.find("options"); options != message.end() && options->is_object()) {
    if (auto hs = options->find("headers"); hs != options->end() && hs->is_object()) {
      for (const auto& [name, value] : hs->items())
        if (value.is_string() && !is_bridge_header(name))
          call.headers.emplace_back(name, value.get<std::string>());
    }
  }
  return call;
}

std::string json_text(const nlohmann::json& value) {
  // The dump is compact, keeps non-ASCII characters as they are, and replaces invalid UTF-8
  // instead of throwing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ordered_json_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// The JSON text of a JSON answer, in either key order; none for text and bytes.
std::optional<std::string> json_answer(const CallOutcome& outcome) {
  if (auto* json = std::get_if<nlohmann::json>(&outcome.value)) return json_text(*json);
  if (auto* ordered = std::get_if<nlohmann::ordered_json>(&outcome.value))
    return ordered_json_text(*ordered);
  return std::nullopt;
}

}  // namespace

HttpResponse encode_scheme_answer(CallOutcome outcome) {
  HttpResponse out;
  // Only a Resolve gives 200; every other kind gives 400.
  out.status = outcome.kind == CallOutcome::Kind::Resolve ? 200 : 400;
  std::string type;
  if (std::optional<std::string> text = json_answer(outcome)) {
    type = "application/json";
    out.body.assign(text->begin(), text->end());
  } else if (auto* text = std::get_if<std::string>(&outcome.value)) {
    type = "text/plain";
    out.body.assign(text->begin(), text->end());
  } else {
    type = "application/octet-stream";
    // Neither JSON nor text is left, so the value is moved out as bytes without a copy.
    out.body = std::move(std::get<Bytes>(outcome.value));
  }
  out.headers = {{"Content-Type", std::move(type)}, {"Access-Control-Allow-Origin", "*"}};
  return out;
}

HttpResponse malformed_call_answer(std::string_view reason) {
  // A text rejection, so the answer is status 400 with text/plain.
  return encode_scheme_answer(CallOutcome::reject_text(std::string(reason)));
}

std::string script_value(const CallOutcome& outcome) {
  if (std::optional<std::string> text = json_answer(outcome)) return *text;
  // The text is dumped as a JSON string literal, so its quotes and backslashes are escaped for the
  // script.
  if (auto* text = std::get_if<std::string>(&outcome.value)) return json_text(*text);
  const Bytes& bytes = std::get<Bytes>(outcome.value);
  // Bytes {1, 200} become "new Uint8Array([1,200]).buffer"; the reserve allows three digits and a
  // comma for each byte.
  std::string out = "new Uint8Array([";
  out.reserve(out.size() + bytes.size() * 4 + 16);
  // Four characters are enough, since a byte's largest value, 255, has three digits.
  char digits[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(',');
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, bytes[i]);
    out.append(digits, end);
  }
  out += "]).buffer";
  return out;
}

std::string callback_script(std::uint32_t id, std::string_view value_expression) {
  // The guard makes the script do nothing in a page where the bridge internals are absent.
  std::string script = "window.__APPSHELL_INTERNALS__&&window.__APPSHELL_INTERNALS__.runCallback(";
  script += std::to_string(id);
  script += ',';
  script += value_expression;
  script += ')';
  return script;
}

}  // namespace appshell::windowshell
