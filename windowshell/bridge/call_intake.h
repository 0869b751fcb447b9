#pragma once
// Takes page calls in both transport forms, checks the per-run key, routes the call
// (grant check, module or command dispatcher) and answers it in the form it came in.
//
// A call whose key is missing or wrong is neither carried out nor answered; one line
// goes to the error stream, naming neither key. Runs on the main thread (the scheme
// handler's and message handler's thread); the answer may come from any thread.
#include <memory>
#include <string>

#include "windowshell/bridge/ipc_call.h"
#include "windowshell/invocation.h"
#include "windowshell/scheme.h"

namespace appshell::windowshell {

class App;
class PageBridge;

class CallIntake {
 public:
  CallIntake(App& app, PageBridge& bridge);

  void take_request(SchemeRequest&& request, SchemeResponder&& responder);
  void take_message(ScriptMessage&& message);

 private:
  // Carries out a call whose key matched. `page` is the calling document's address.
  void run(IpcCall&& call, const std::shared_ptr<Webview>& webview,
           const std::string& page, CallHandle&& handle);
  void serve_channel_fetch(const Invocation& invocation, CallHandle& handle);
  void report_key_mismatch();

  App& app_;
  PageBridge& bridge_;
};

}  // namespace appshell::windowshell
