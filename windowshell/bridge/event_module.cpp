/*
 * Supplies the "event" module: four commands, plus a page script. Each command is wrapped by
 * with_bridge, so it runs only when the App has a page bridge and is rejected otherwise. listen
 * records a listener in the bridge's table under the calling web view's label, writes the
 * page-side registry entry by script, and answers with the new id from the main thread. unlisten
 * removes a listener by label, event and id. emit and emit_to hand the event and its payload to
 * the App, which chooses the pages. Each command checks its arguments in order, and the first bad
 * one rejects the call with that argument's error.
 */
#include "windowshell/bridge/event_module.h"

#include <memory>

#include "windowshell/app.h"
#include "windowshell/bridge/bridge_scripts.h"
#include "windowshell/command_args.h"
#include "windowshell/bridge/page_bridge.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;

// `target` as the page sent it (a null target too is read, and refused); without
// one, a listener hears every target.
Result<EventTarget> target_arg(const Args& args, bool required) {
  const json& values = args.values();
  const auto found = values.find("target");
  if (found == values.end()) {
    // Only emit_to asks for a required target; listen passes false, so a missing key yields a
    // default EventTarget.
    if (required) return args.missing("target");
    return EventTarget{};
  }
  Result<EventTarget> target = parse_event_target(*found);
  // The parser's error is wrapped by args.invalid, so the page's message names the `target` field.
  if (!target) return args.invalid("target", target.error());
  return target;
}

// A missing payload becomes JSON null, so emit and emit_to always pass a value on; a payload that
// is present is passed as sent.
json payload_arg(const Args& args) {
  const json& values = args.values();
  const auto found = values.find("payload");
  return found == values.end() ? json(nullptr) : *found;
}

void listen(Invocation inv, PageBridge& state) {
  const Args args(inv);
  Result<std::string> event = args.string("event");
  if (!event) return inv.call.reject(json(event.error()));
  Result<std::uint32_t> handler = args.integer<std::uint32_t>("handler");
  if (!handler) return inv.call.reject(json(handler.error()));
  Result<EventTarget> target = target_arg(args, false);
  if (!target) return inv.call.reject(json(target.error()));
  // This check comes after the arguments, so a call with bad arguments and no web view is rejected
  // for its arguments.
  if (!inv.webview) return inv.call.reject(json("the caller is not a shell web view"));

  // The label is the key that document_started later uses to drop this listener when a new
  // document commits.
  ListenerId id = state.listeners().add(inv.webview->label(), *event, *target);
  // The page's registry entry is written before the answer arrives: both are posted to
  // the web view's thread in this order.
  inv.webview->eval(listen_registry_script(*event, id, *target, *handler));
  // The call is moved into a shared_ptr because the task handed to post_to_main must be copyable
  // and cannot hold the handle by value.
  auto call = std::make_shared<CallHandle>(std::move(inv.call));
  // When post_to_main refuses the task, the call is answered here on the intake's thread, so the
  // page still receives its id.
  if (!inv.app->post_to_main([call, id] { call->resolve(json(id)); })) call->resolve(json(id));
}

void unlisten(Invocation inv, PageBridge& state) {
  const Args args(inv);
  Result<std::string> event = args.string("event");
  if (!event) return inv.call.reject(json(event.error()));
  Result<std::uint32_t> id = args.integer<std::uint32_t>("eventId");
  if (!id) return inv.call.reject(json(id.error()));
  // Neither a missing web view nor an unknown id is an error: the call resolves with null in every
  // case once its arguments parse.
  if (inv.webview) state.listeners().remove(inv.webview->label(), *event, *id);
  inv.call.resolve(json(nullptr));
}

void emit(Invocation inv, PageBridge&) {
  const Args args(inv);
  Result<std::string> event = args.string("event");
  if (!event) return inv.call.reject(json(event.error()));
  inv.app->emit_event(*event, payload_arg(args));
  inv.call.resolve(json(nullptr));
}

void emit_to(Invocation inv, PageBridge&) {
  const Args args(inv);
  Result<std::string> event = args.string("event");
  if (!event) return inv.call.reject(json(event.error()));
  Result<EventTarget> target = target_arg(args, true);
  if (!target) return inv.call.reject(json(target.error()));
  inv.app->emit_event_to(*target, *event, payload_arg(args));
  inv.call.resolve(json(nullptr));
}

// Light work: each command runs at once on the intake's thread.
Command with_bridge(void (*body)(Invocation, PageBridge&)) {
  return {RunOn::Inline, [body](Invocation inv) {
            // The state is null when there is no App or when page_bridge_of finds no bridge
            // installed.
            PageBridge* state = inv.app ? page_bridge_of(*inv.app) : nullptr;
            if (!state) return inv.call.reject(json("the page bridge is not installed"));
            body(std::move(inv), *state);
          }};
}

}  // namespace

Module builtin_event_module() {
  Module module;
  module.name = "event";
  // This script is what the pages get as the module's page script, alongside its commands.
  module.page_script = std::string(event_internals_script());
  module.commands = {
      {"listen", with_bridge(listen)},
      {"unlisten", with_bridge(unlisten)},
      {"emit", with_bridge(emit)},
      {"emit_to", with_bridge(emit_to)},
  };
  return module;
}

}  // namespace appshell::windowshell
