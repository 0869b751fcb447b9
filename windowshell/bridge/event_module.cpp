#include "windowshell/bridge/event_module.h"

#include <memory>

#include "base/json_integer.h"
#include "windowshell/app.h"
#include "windowshell/bridge/bridge_scripts.h"
#include "windowshell/bridge/page_bridge.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;

std::string invalid_args(std::string_view command, std::string_view what) {
  return "invalid args for command " + std::string(command) + ": " + std::string(what);
}

const std::string* text_arg(const json& args, const char* name) {
  auto it = args.find(name);
  return (it != args.end() && it->is_string()) ? &it->get_ref<const std::string&>() : nullptr;
}

std::optional<std::uint32_t> u32_arg(const json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end()) return std::nullopt;
  return json_integer<std::uint32_t>(*it);
}

json payload_arg(const json& args) {
  auto it = args.find("payload");
  return it == args.end() ? json(nullptr) : *it;
}

void listen(Invocation& inv, PageBridge& state) {
  const json& args = inv.json_args();
  const std::string* event = text_arg(args, "event");
  auto handler = u32_arg(args, "handler");
  auto target = parse_event_target(args.contains("target") ? args["target"] : json{{"kind", "Any"}});
  if (!event || !handler) return inv.call.reject(json(invalid_args("listen", "needs `event` and `handler`")));
  if (!target) return inv.call.reject(json(invalid_args("listen", target.error())));
  if (!inv.webview) return inv.call.reject(json(invalid_args("listen", "the caller is not a shell web view")));

  ListenerId id = state.listeners().add(inv.webview->label(), *event, *target);
  // The page's registry entry is written before the answer arrives: both are posted to
  // the web view's thread in this order.
  inv.webview->eval(listen_registry_script(*event, id, *target, *handler));
  auto call = std::make_shared<CallHandle>(std::move(inv.call));
  if (!inv.app->post_to_main([call, id] { call->resolve(json(id)); })) call->resolve(json(id));
}

void unlisten(Invocation& inv, PageBridge& state) {
  const json& args = inv.json_args();
  const std::string* event = text_arg(args, "event");
  auto id = u32_arg(args, "eventId");
  if (!event || !id) return inv.call.reject(json(invalid_args("unlisten", "needs `event` and `eventId`")));
  if (inv.webview) state.listeners().remove(inv.webview->label(), *event, *id);
  inv.call.resolve(json(nullptr));
}

void emit(Invocation& inv) {
  const json& args = inv.json_args();
  const std::string* event = text_arg(args, "event");
  if (!event) return inv.call.reject(json(invalid_args("emit", "needs `event`")));
  inv.app->emit_event(*event, payload_arg(args));
  inv.call.resolve(json(nullptr));
}

void emit_to(Invocation& inv) {
  const json& args = inv.json_args();
  const std::string* event = text_arg(args, "event");
  auto target = parse_event_target(args.contains("target") ? args["target"] : json());
  if (!event) return inv.call.reject(json(invalid_args("emit_to", "needs `event`")));
  if (!target) return inv.call.reject(json(invalid_args("emit_to", target.error())));
  inv.app->emit_event_to(*target, *event, payload_arg(args));
  inv.call.resolve(json(nullptr));
}

}  // namespace

Module builtin_event_module() {
  Module module;
  module.name = "event";
  module.page_script = std::string(event_internals_script());
  // Light work: each command runs at once on the intake's thread.
  module.commands = [](Invocation&& inv) {
    PageBridge* state = inv.app ? page_bridge_of(*inv.app) : nullptr;
    const std::string& command = inv.module_command;
    if (command != "listen" && command != "unlisten" && command != "emit" && command != "emit_to") return false;
    if (!state) {
      inv.call.reject(json("the page bridge is not installed"));
      return true;
    }
    if (command == "listen") listen(inv, *state);
    else if (command == "unlisten") unlisten(inv, *state);
    else if (command == "emit") emit(inv);
    else emit_to(inv);
    return true;
  };
  return module;
}

}  // namespace appshell::windowshell
