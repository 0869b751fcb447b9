/*
 * Checks each incoming page call's key before reading anything else, then parses the call, works
 * out its sender and hands it to run. run refuses the call, runs a shell command, runs a module
 * command or serves the bridge's channel fetch. Scheme requests are answered through a shared
 * responder wrapped in a CallHandle, and script messages through a callback script passed to the
 * message's reply. Wrong-key calls are counted per view in dropped_ under dropped_mutex_, and
 * their scheme responders stay parked until document_gone releases them.
 */
#include "windowshell/bridge/call_intake.h"

#include <cstdio>
#include <vector>

#include "context/grants/check_grant.h"
#include "context/grants/command_route.h"
#include "windowshell/app.h"
#include "windowshell/command_table.h"
#include "windowshell/run_key.h"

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

void CallIntake::drop(ViewId view, SchemeResponder* responder) {
  // Declared before the locked scope, so an evicted responder is destroyed only after
  // dropped_mutex_ has been released.
  SchemeResponder failed;  // the oldest held request beyond the bound; fails when it goes
  bool first = false;
  {
    std::lock_guard lock(dropped_mutex_);
    Dropped& dropped = dropped_[view];
    // count is read before the increment, so first is true only for the view's first dropped call
    // since its last document_gone.
    first = dropped.count++ == 0;
    if (responder) {
      dropped.held.push_back(std::move(*responder));
      // With kHeldPerView at 64, the 65th held responder pushes out the oldest, which leaves 64
      // held.
      if (dropped.held.size() > kHeldPerView) {
        failed = std::move(dropped.held.front());
        dropped.held.pop_front();
      }
    }
  }
  if (first)
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kKeyMismatchLine.size()), kKeyMismatchLine.data());
}

void CallIntake::take_request(SchemeRequest&& request, SchemeResponder&& responder) {
  const std::string* key = find_header(request.headers, kKeyHeader);
  if (!key || !run_key_matches(*key, key_text_)) {
    // Swapping with an empty buffer releases the body's storage, where clear() would keep its
    // capacity.
    Bytes().swap(request.body);
    drop(request.view, &responder);
    return;
  }
  auto call = parse_scheme_call(request.url, request.headers, request.body);
  Bytes().swap(request.body);
  if (!call) {
    responder.respond(malformed_call_answer(call.error()));
    return;
  }
  Sender sender;
  sender.webview = std::move(request.webview);
  // The sender counts as the top document only when the stamp the request carries equals the one
  // computed from the call's callback and error ids.
  sender.top_document = request.top_document_stamp == sender_stamp(call->callback, call->error);
  sender.page = requesting_page(request.headers);
  // The responder moves into a shared_ptr so that the handle's callback owns it, whichever thread
  // answers.
  auto shared = std::make_shared<SchemeResponder>(std::move(responder));
  CallHandle handle([shared](CallOutcome outcome) { shared->respond(encode_scheme_answer(std::move(outcome))); });
  run(std::move(call.value()), sender, std::move(handle));
}

void CallIntake::take_message(ScriptMessage&& message) {
  if (!run_key_matches(message_key(message.text), key_text_)) {
    drop(message.view, nullptr);
    return;
  }
  auto call = parse_message_call(message.text);
  // Without ids there is nobody to answer.
  if (!call) return;
  // A resolve runs the ok callback and any other outcome runs the failed one. With no reply
  // function, the answer is discarded.
  CallHandle handle([reply = std::move(message.reply), ok = call->callback, failed = call->error](CallOutcome outcome) {
    const bool resolved = outcome.kind == CallOutcome::Kind::Resolve;
    if (reply) reply(callback_script(resolved ? ok : failed, script_value(outcome)));
  });
  // Only a top-level document holds the message channel.
  Sender sender{std::move(message.webview), true, std::move(message.page)};
  run(std::move(call.value()), sender, std::move(handle));
}

// The record is moved out under the lock and erased. The view's next dropped call then starts
// again at count zero and writes the line again.
void CallIntake::document_gone(ViewId view) {
  Dropped gone;
  {
    std::lock_guard lock(dropped_mutex_);
    auto it = dropped_.find(view);
    if (it == dropped_.end()) return;
    gone = std::move(it->second);
    dropped_.erase(it);
  }
  // Released here, outside the lock: their document is on its way out.
}

std::size_t CallIntake::held_count(ViewId view) {
  std::lock_guard lock(dropped_mutex_);
  auto it = dropped_.find(view);
  return it == dropped_.end() ? 0 : it->second.held.size();
}

std::size_t CallIntake::dropped_count(ViewId view) {
  std::lock_guard lock(dropped_mutex_);
  auto it = dropped_.find(view);
  return it == dropped_.end() ? 0 : it->second.count;
}

void CallIntake::run(IpcCall&& call, const Sender& sender, CallHandle&& handle) {
  // The observer runs before the sender checks, so it also sees calls that are refused. A bytes
  // payload is reported as JSON null.
  if (observer_) {
    const auto* json = std::get_if<nlohmann::json>(&call.payload);
    observer_(call.cmd, json ? *json : nlohmann::json());
  }
  // The shell's windows are its labelled web views, and only their top-level
  // documents run the start-up scripts. Anything else is refused, whatever its name.
  if (!sender.webview || !sender.top_document) {
    handle.reject(nlohmann::json(context::not_allowed_text(call.cmd)));
    return;
  }
  Invocation invocation;
  invocation.command = std::move(call.cmd);
  invocation.args = std::move(call.payload);
  invocation.headers = std::move(call.headers);
  invocation.window_label = sender.webview->window_label();
  invocation.webview_label = sender.webview->label();
  invocation.page_url = sender.page;
  invocation.app = &app_;
  invocation.webview = sender.webview;

  // Only the origin passed to route_page_call differs for the fetch command. The fetch still
  // reaches serve_channel_fetch only when the route comes back as a ModuleCall.
  const bool channel_fetch = invocation.command == kChannelFetchCommand;
  auto grant = context::check_grant(app_.context().permissionTable, invocation.command,
                                    invocation.window_label, invocation.webview_label, sender.page);
  auto route = context::route_page_call(
      invocation.command, grant,
      channel_fetch ? context::CallOrigin::BridgeChannelFetch : context::CallOrigin::PageCode);

  // A RejectCall is answered with its message and a DispatcherCall runs a shell command. Any other
  // route is taken as a ModuleCall, and std::get throws if it is not one.
  if (auto* reject = std::get_if<context::RejectCall>(&route)) {
    handle.reject(nlohmann::json(reject->message));
    return;
  }
  if (std::holds_alternative<context::DispatcherCall>(route)) {
    // The shell's own commands are for its own pages.
    if (!context::is_local_page(sender.page)) {
      handle.reject(nlohmann::json(context::not_allowed_text(invocation.command)));
      return;
    }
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

// Takes only what was stored under the caller's own web view label. take removes the message, so a
// second fetch of the same index is rejected with kChannelMessageMissingText. The answer keeps the
// stored form: bytes, ordered JSON or plain JSON.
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
  else if (auto* ordered = std::get_if<nlohmann::ordered_json>(&*message))
    handle.resolve_ordered(std::move(*ordered));
  else
    handle.resolve(std::move(std::get<nlohmann::json>(*message)));
}

}  // namespace appshell::windowshell
