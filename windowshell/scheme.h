#pragma once
// Custom URI schemes and script message handlers of the web views, as the core
// registers them with the backend. The app scheme ("appshell") uses the same facility.
//
// Threads: a scheme handler and a message handler are called on the main thread.
// A scheme handler may answer later, from any thread, through its SchemeResponder;
// the backend moves the answer to the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/http_response.h"
#include "base/settle_once.h"

namespace appshell::windowshell {

class Webview;

// The backend's identity of one web view, labelled or not, for the life of the run;
// 0 for none.
using ViewId = std::uint64_t;

// The request header in which a top-level document's stamp travels; the backend
// checks it and hands on the stamp (SchemeRequest::top_document_stamp).
inline constexpr std::string_view kSenderStampHeader = "Appshell-Sender";

struct SchemeRequest {
  std::string url;
  std::string method;  // "GET", "POST", ...
  HeaderList headers;
  Bytes body;
  // The requesting web view; null when the request comes from a web view that is
  // not one of the shell's labelled ones (a window the page opened itself).
  std::shared_ptr<Webview> webview;
  ViewId view = 0;
  // What the top-level document of `view` stamped this request with, through a
  // channel that only that document's start-up code holds; none when the request
  // carries no valid stamp (a frame, a worker, page code).
  std::optional<std::string> top_document_stamp;
};

using SchemeAnswerFn = std::function<void(HttpResponse)>;

// Move-only. Answers one request exactly once; later answers are ignored. A responder
// destroyed without answering fails the request, so the page's request never hangs.
class SchemeResponder {
 public:
  SchemeResponder() = default;
  explicit SchemeResponder(SchemeAnswerFn answer);

  bool pending() const { return once_.pending(); }
  void respond(HttpResponse response) { once_.settle(std::move(response)); }

 private:
  SettleOnce<HttpResponse> once_;
};

using SchemeHandler = std::function<void(SchemeRequest&&, SchemeResponder&&)>;

// A message that the top-level document of a web view posted to a named handler.
// Only top-level documents have the channel, so the sender is the document of
// `view` (labelled or not).
struct ScriptMessage {
  // The sending web view when it is one of the shell's labelled ones; null otherwise.
  std::shared_ptr<Webview> webview;
  ViewId view = 0;
  // The sending document's address, as its web process names it.
  std::string page;
  std::string text;
  // Runs a script in the sending web view (any thread); nothing once it is gone.
  std::function<void(std::string script)> reply;
};

using MessageHandler = std::function<void(ScriptMessage&&)>;

}  // namespace appshell::windowshell
