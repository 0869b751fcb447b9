#pragma once
// Takes page calls in both transport forms, checks the per-run key, then the sender,
// routes the call (grant check, module or command dispatcher) and answers it in the
// form it came in, to the web view that sent it.
//
// A call whose key is missing or wrong is neither carried out nor answered: the key is
// compared before anything else of the call is read, and its body is dropped at once.
// A scheme request is held open (up to kHeldPerView per web view, the oldest failed
// beyond that) until its web view's document goes; one line goes to the error stream
// per web view and document, naming neither key, and the rest are only counted.
//
// Only the top-level document of one of the shell's labelled web views may have a
// call carried out. A call from a window a page opened, or one whose sender is not
// known to be a top-level document (a frame, a worker), is refused with the
// not-allowed text, and so is a shell command from a page outside the shell's origin.
//
// Runs on the main thread (the scheme handler's and message handler's thread); the
// answer may come from any thread.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "windowshell/bridge/channel_state.h"
#include "windowshell/bridge/ipc_call.h"
#include "windowshell/invocation.h"
#include "windowshell/scheme.h"

namespace appshell::windowshell {

class App;

class CallIntake {
 public:
  static constexpr std::size_t kHeldPerView = 64;

  // `key_text` is the text every call must carry; `large_messages` holds the channel
  // messages that pages fetch.
  CallIntake(App& app, std::string key_text, LargeMessageStore& large_messages);

  void take_request(SchemeRequest&& request, SchemeResponder&& responder);
  void take_message(ScriptMessage&& message);

  // The document of `view` is gone: the requests held for it go, and its next
  // document may write the mismatch line again.
  void document_gone(ViewId view);

  // Sees every call whose key matched, before anything is decided about it (name
  // and JSON arguments; null for bytes). For tests that watch what pages send; set
  // before the first call.
  using CallObserver = std::function<void(const std::string& cmd, const nlohmann::json& args)>;
  void observe_calls(CallObserver observer) { observer_ = std::move(observer); }

  // Calls with a wrong key from the current document of `view`: held requests, and
  // all dropped calls (held or not).
  std::size_t held_count(ViewId view);
  std::size_t dropped_count(ViewId view);

 private:
  struct Sender {
    std::shared_ptr<Webview> webview;  // null: not one of the shell's labelled views
    bool top_document = false;
    std::string page;  // the sending document's address
  };
  struct Dropped {
    std::deque<SchemeResponder> held;
    std::size_t count = 0;
  };

  void run(IpcCall&& call, const Sender& sender, CallHandle&& handle);
  void serve_channel_fetch(const Invocation& invocation, CallHandle& handle);
  // Counts a dropped call of `view`, writes the line for its first one, and holds
  // `responder` when there is one.
  void drop(ViewId view, SchemeResponder* responder);

  App& app_;
  const std::string key_text_;
  LargeMessageStore& large_messages_;

  CallObserver observer_;
  std::mutex dropped_mutex_;
  std::map<ViewId, Dropped> dropped_;
};

}  // namespace appshell::windowshell
