#pragma once
// Custom URI schemes and script message handlers of the web views, as the core
// registers them with the backend. The app scheme ("appshell") uses the same facility.
//
// Threads: a scheme handler and a message handler are called on the main thread.
// A scheme handler may answer later, from any thread, through its SchemeResponder;
// the backend moves the answer to the main thread.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/http_response.h"
#include "base/settle_once.h"

namespace appshell::windowshell {

class Webview;

struct SchemeRequest {
  std::string url;
  std::string method;  // "GET", "POST", ...
  HeaderList headers;
  Bytes body;
  // The requesting web view; null when the request comes from a web view that is
  // not one of the shell's labelled ones (a window the page opened itself).
  std::shared_ptr<Webview> webview;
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

// A message that a page posted to a named script message handler
// (window.webkit.messageHandlers.<name>.postMessage(text)).
struct ScriptMessage {
  std::shared_ptr<Webview> webview;  // never null: handlers exist only in labelled web views
  std::string text;
};

using MessageHandler = std::function<void(ScriptMessage&&)>;

}  // namespace appshell::windowshell
