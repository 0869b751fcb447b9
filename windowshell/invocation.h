#pragma once
// A page's command call as modules and the command dispatcher receive it, and the
// move-only handle through which it is settled.
//
// Threads: an Invocation may be moved to any thread (a task of the app's runtime,
// a detached thread); its CallHandle may be settled from any thread, once. The
// answer reaches the page through the transport that delivered the call (the call
// intake installs the sink), which posts to the web view's thread itself.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/http_response.h"
#include "base/result.h"
#include "base/settle_once.h"

namespace appshell::windowshell {

class App;
class Webview;

// The arguments of a call: one JSON value (an object of named arguments) or raw bytes.
using InvokeArgs = std::variant<nlohmann::json, Bytes>;

// What a command answers.
struct CallOutcome {
  enum class Kind { Resolve, Reject };
  Kind kind = Kind::Resolve;
  // Resolve: JSON, text, raw bytes or JSON whose object keys keep their order.
  // Reject: JSON or text (a text rejects with that string as the error value).
  std::variant<nlohmann::json, std::string, Bytes, nlohmann::ordered_json> value;

  static CallOutcome resolve(nlohmann::json v) { return {Kind::Resolve, std::move(v)}; }
  static CallOutcome resolve_text(std::string v) { return {Kind::Resolve, std::move(v)}; }
  static CallOutcome resolve_bytes(Bytes v) { return {Kind::Resolve, std::move(v)}; }
  static CallOutcome resolve_ordered(nlohmann::ordered_json v) { return {Kind::Resolve, std::move(v)}; }
  static CallOutcome reject(nlohmann::json v) { return {Kind::Reject, std::move(v)}; }
  static CallOutcome reject_text(std::string v) { return {Kind::Reject, std::move(v)}; }
};

// Receives the outcome of one call; installed by whoever delivered the call.
using CallSink = std::function<void(CallOutcome)>;

// Move-only. Settles its call exactly once; later attempts are ignored. A handle
// destroyed while still unsettled rejects its call with kDroppedCallText, so a
// page's promise never hangs because a handler lost the handle.
class CallHandle {
 public:
  CallHandle() = default;
  explicit CallHandle(CallSink sink);

  // True while the handle still owns an unsettled call.
  bool pending() const { return once_.pending(); }

  void settle(CallOutcome outcome) { once_.settle(std::move(outcome)); }
  void resolve(nlohmann::json value) { settle(CallOutcome::resolve(std::move(value))); }
  void resolve_text(std::string value) { settle(CallOutcome::resolve_text(std::move(value))); }
  void resolve_bytes(Bytes value) { settle(CallOutcome::resolve_bytes(std::move(value))); }
  void resolve_ordered(nlohmann::ordered_json value) { settle(CallOutcome::resolve_ordered(std::move(value))); }
  void reject(nlohmann::json value) { settle(CallOutcome::reject(std::move(value))); }
  void reject_text(std::string value) { settle(CallOutcome::reject_text(std::move(value))); }

 private:
  SettleOnce<CallOutcome> once_;
};

inline constexpr const char* kDroppedCallText = "the command ended without an answer";

// One command call of a page.
struct Invocation {
  std::string command;         // the whole name as the page sent it: "start_server", "plugin:shell|open"
  std::string module;          // for "plugin:" calls: the module's name ("shell"); empty otherwise
  std::string module_command;  // for "plugin:" calls: the command's name ("open"); empty otherwise
  InvokeArgs args = nlohmann::json::object();
  HeaderList headers;          // the call's options.headers
  std::string window_label;    // label of the calling page's window ("main")
  std::string webview_label;   // label of the calling page's web view ("main")
  std::string page_url;        // URL of the calling document
  CallHandle call;             // settles the page's promise
  App* app = nullptr;          // the running application; outlives every call
  std::shared_ptr<Webview> webview;  // the calling web view; null when it is not one of ours

  // The JSON arguments, or an empty object when the call carried raw bytes.
  const nlohmann::json& json_args() const;
};

// Settles the call of `handle` (any thread).
void resolve_call(CallHandle& handle, CallOutcome outcome);

// Settles the call of `handle` from `result`: resolves with its value (null for a
// Result<void>) or rejects with its error text.
template <typename T>
void settle_with(CallHandle& handle, const Result<T>& result) {
  if (!result) {
    handle.reject_text(result.error());
  } else if constexpr (std::is_void_v<T>) {
    handle.resolve(nullptr);
  } else {
    handle.resolve(*result);
  }
}

}  // namespace appshell::windowshell
