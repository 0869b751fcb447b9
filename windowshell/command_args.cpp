/*
 * Reads a command's named JSON arguments and turns each absence or type mismatch into the shared
 * missing or invalid error texts. Every typed reader goes through find, which treats a non-object
 * argument set, an absent key and a null value alike as not given; required readers then report
 * missing, optional ones return their fallback. A nested object gets a new reader under the same
 * command name.
 */
#include "windowshell/command_args.h"

namespace appshell::windowshell {

Args::Args(const Invocation& invocation)
    : values_(&invocation.json_args()),
      command_(invocation.module_command.empty() ? invocation.command : invocation.module_command) {}

const nlohmann::json* Args::find(std::string_view name) const {
  if (!values_->is_object()) return nullptr;
  const auto found = values_->find(name);
  // A key present with JSON null counts as not given, so {"path": null} reads like an absent path.
  if (found == values_->end() || found->is_null()) return nullptr;
  return &*found;
}

Error Args::missing(std::string_view name) const {
  return Error{"missing argument `" + std::string(name) + "` of command `" + std::string(command_) + "`"};
}

Error Args::invalid(std::string_view name, std::string_view what) const {
  return Error{"invalid argument `" + std::string(name) + "` of command `" + std::string(command_) + "`: " +
               std::string(what)};
}

Result<std::string> Args::string(std::string_view name) const {
  Result<std::optional<std::string>> value = optional_string(name);
  // A value of the wrong type keeps its invalid error instead of becoming missing.
  if (!value) return Error{value.error()};
  if (!value->has_value()) return missing(name);
  return std::move(**value);
}

Result<std::optional<std::string>> Args::optional_string(std::string_view name) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return std::optional<std::string>{};
  if (!value->is_string()) return invalid(name, "expected a string");
  return std::optional<std::string>{value->get<std::string>()};
}

Result<bool> Args::boolean(std::string_view name) const {
  if (find(name) == nullptr) return missing(name);
  // Presence is checked first, so the false fallback passed on is never the answer.
  return optional_boolean(name, false);
}

Result<bool> Args::optional_boolean(std::string_view name, bool fallback) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return fallback;
  if (!value->is_boolean()) return invalid(name, "expected a boolean");
  return value->get<bool>();
}

Result<double> Args::number(std::string_view name) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return missing(name);
  if (!value->is_number()) return invalid(name, "expected a number");
  // Any JSON number, integer or floating, is accepted and read as a double.
  return value->get<double>();
}

Result<Args> Args::object(std::string_view name) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return missing(name);
  if (!value->is_object()) return invalid(name, "expected an object");
  return Args(*value, command_);
}

}  // namespace appshell::windowshell
