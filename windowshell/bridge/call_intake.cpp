#include "windowshell/bridge/call_intake.h"

#include <cstdio>
#include <vector>

#include "context/grants/check_grant.h"
#include "context/grants/command_route.h"
#include "windowshell/app.h"
#include "windowshell/run_key.h"
#include "windowshell/command_table.h"

namespace appshell::windowshell {
namespace {

// The calling document of a scheme request as the web view's loader names it. The
// page cannot set Origin, and unlike the web view's current address it cannot be a
// document that replaced the caller while the call was under way. No Origin: no page.
std::string requesting_page(const HeaderList& headers) {
  const std::string* origin = find_header(headers, "Origin");
  if (!origin || *origin == "null") return {};
  const std::string* referer = find_header(headers, "Referer");
  if (referer && referer->starts_with(*origin + "/")) return *referer;
  return *origin;
}

}  // namespace

CallIntake::CallIntake(App& app, std::string key_text, LargeMessageStore& large_messages)
    : app_(app), key_text_(std::move(key_text)), large_messages_(large_messages) {}

void CallIntake::report_key_mismatch() {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(kKeyMismatchLine.size()),
               kKeyMismatchLine.data());
}

void CallIntake::take_request(SchemeRequest&& request, SchemeResponder&& responder) {
  ReceivedCall received = parse_scheme_call(request.url, request.headers, request.body);
  if (!run_key_matches(received.key.value_or(""), key_text_)) {
    report_key_mismatch();
    std::lock_guard lock(held_mutex_);
    held_.emplace(request.webview ? request.webview->native() : nullptr, std::move(responder));
    return;
  }
  if (!received.call) {
    responder.respond(malformed_call_answer(received.call.error()));
    return;
  }
  auto shared = std::make_shared<SchemeResponder>(std::move(responder));
  CallHandle handle([shared](CallOutcome outcome) { shared->respond(encode_scheme_answer(std::move(outcome))); });
  run(std::move(received.call.value()), request.webview, requesting_page(request.headers), std::move(handle));
}

void CallIntake::take_message(ScriptMessage&& message) {
  ReceivedCall received = parse_message_call(message.text);
  if (!run_key_matches(received.key.value_or(""), key_text_)) {
    report_key_mismatch();
    return;
  }
  // Without ids there is nobody to answer.
  if (!received.call) return;
  IpcCall& call = received.call.value();
  std::weak_ptr<Webview> weak = message.webview;
  CallHandle handle([weak, ok = call.callback, failed = call.error](CallOutcome outcome) {
    auto webview = weak.lock();
    if (!webview) return;
    const bool resolved = outcome.kind == CallOutcome::Kind::Resolve;
    webview->eval(callback_script(resolved ? ok : failed, script_value(outcome)));
  });
  // Messages carry no origin of their own: the web view's current document is the caller.
  std::string page = message.webview->url();
  run(std::move(call), message.webview, page, std::move(handle));
}

void CallIntake::release_held(const NativeWebview* view) {
  std::vector<SchemeResponder> gone;
  {
    std::lock_guard lock(held_mutex_);
    auto [first, last] = held_.equal_range(view);
    for (auto it = first; it != last; ++it) gone.push_back(std::move(it->second));
    held_.erase(first, last);
  }
  // Released here, outside the lock: their document is on its way out.
}

void CallIntake::run(IpcCall&& call, const std::shared_ptr<Webview>& webview,
                     const std::string& page, CallHandle&& handle) {
  Invocation invocation;
  invocation.command = std::move(call.cmd);
  invocation.args = std::move(call.payload);
  invocation.headers = std::move(call.headers);
  if (webview) {
    invocation.window_label = webview->window_label();
    invocation.webview_label = webview->label();
  }
  invocation.page_url = page;
  invocation.app = &app_;
  invocation.webview = webview;

  const bool channel_fetch = invocation.command == kChannelFetchCommand;
  auto grant = context::check_grant(app_.context().permissionTable, invocation.command,
                                    invocation.window_label, invocation.webview_label, page);
  auto route = context::route_page_call(
      invocation.command, grant,
      channel_fetch ? context::CallOrigin::BridgeChannelFetch : context::CallOrigin::PageCode);

  if (auto* reject = std::get_if<context::RejectCall>(&route)) {
    handle.reject(nlohmann::json(reject->message));
    return;
  }
  if (std::holds_alternative<context::DispatcherCall>(route)) {
    const Command* command = app_.find_shell_command(invocation.command);
    if (!command) {
      handle.reject(nlohmann::json(context::command_not_found_text(invocation.command)));
      return;
    }
    invocation.call = std::move(handle);
    run_command(app_, *command, std::move(invocation));
    return;
  }
  auto& module_call = std::get<context::ModuleCall>(route);
  if (channel_fetch) {
    serve_channel_fetch(invocation, handle);
    return;
  }
  invocation.module = module_call.module;
  invocation.module_command = module_call.command;
  const Module* module = app_.find_module(module_call.module);
  if (!module) {
    handle.reject(nlohmann::json(context::module_not_found_text(module_call.module)));
    return;
  }
  const Command* command = find_command(module->commands, module_call.command);
  if (!command) {
    handle.reject(nlohmann::json(context::command_not_found_text(module_call.command)));
    return;
  }
  invocation.call = std::move(handle);
  run_command(app_, *command, std::move(invocation));
}

void CallIntake::serve_channel_fetch(const Invocation& invocation, CallHandle& handle) {
  auto fetch = parse_channel_fetch(invocation.json_args());
  std::optional<ChannelMessage> message;
  if (fetch && invocation.webview)
    message = large_messages_.take(invocation.webview->label(), fetch->channel, fetch->index);
  if (!message) {
    handle.reject(nlohmann::json(std::string(kChannelMessageMissingText)));
    return;
  }
  if (auto* bytes = std::get_if<Bytes>(&*message))
    handle.resolve_bytes(std::move(*bytes));
  else
    handle.resolve(std::move(std::get<nlohmann::json>(*message)));
}

}  // namespace appshell::windowshell
