#pragma once
// Takes page calls in both transport forms, checks the per-run key, routes the call
// (grant check, module or command dispatcher) and answers it in the form it came in.
//
// A call whose key is missing or wrong is neither carried out nor answered; one line
// goes to the error stream, naming neither key. Runs on the main thread (the scheme
// handler's and message handler's thread); the answer may come from any thread.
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
class NativeWebview;

class CallIntake {
 public:
  // `key_text` is the text every call must carry; `large_messages` holds the channel
  // messages that pages fetch.
  CallIntake(App& app, std::string key_text, LargeMessageStore& large_messages);

  void take_request(SchemeRequest&& request, SchemeResponder&& responder);
  void take_message(ScriptMessage&& message);

  // The requests held for `view` go: the document that made them is gone.
  void release_held(const NativeWebview* view);

 private:
  // Carries out a call whose key matched. `page` is the calling document's address.
  void run(IpcCall&& call, const std::shared_ptr<Webview>& webview,
           const std::string& page, CallHandle&& handle);
  void serve_channel_fetch(const Invocation& invocation, CallHandle& handle);
  void report_key_mismatch();

  App& app_;
  const std::string key_text_;
  LargeMessageStore& large_messages_;

  // A call with a wrong key is never answered: its request stays open until the
  // document that made it is gone. Keyed by the native web view that made it.
  std::mutex held_mutex_;
  std::multimap<const NativeWebview*, SchemeResponder> held_;
};

}  // namespace appshell::windowshell
