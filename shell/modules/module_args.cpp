/*
 * Reads named arguments out of a command's JSON object and builds the error texts a page sees,
 * naming both the argument and the command. Every reader goes through find, so a missing entry, a
 * null value and a non-object argument set all count as absent.
 */
#include "shell/modules/module_args.h"

namespace appshell::shell {
namespace {

std::string missing_text(std::string_view name, std::string_view command) {
  return "missing argument `" + std::string(name) + "` of command `" + std::string(command) + "`";
}

const nlohmann::json* find(const nlohmann::json& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  const auto found = args.find(std::string(name));
  // Null is treated as absent, so an optional reader returns its default for it and a required one
  // reports it missing.
  if (found == args.end() || found->is_null()) return nullptr;
  return &*found;
}

}  // namespace

// For path of write_text_file with what "expected a string", this gives: invalid argument `path`
// of command `write_text_file`: expected a string.
std::string invalid_argument_text(std::string_view name, std::string_view command, std::string_view what) {
  return "invalid argument `" + std::string(name) + "` of command `" + std::string(command) + "`: " +
         std::string(what);
}

Result<std::string> string_argument(const nlohmann::json& args, std::string_view name,
                                    std::string_view command) {
  const nlohmann::json* value = find(args, name);
  if (value == nullptr) return Error{missing_text(name, command)};
  if (!value->is_string()) return Error{invalid_argument_text(name, command, "expected a string")};
  return value->get<std::string>();
}

Result<std::optional<std::string>> optional_string_argument(const nlohmann::json& args,
                                                            std::string_view name,
                                                            std::string_view command) {
  const nlohmann::json* value = find(args, name);
  if (value == nullptr) return std::optional<std::string>{};
  if (!value->is_string()) return Error{invalid_argument_text(name, command, "expected a string")};
  return std::optional<std::string>{value->get<std::string>()};
}

Result<bool> optional_bool_argument(const nlohmann::json& args, std::string_view name,
                                    std::string_view command, bool fallback) {
  const nlohmann::json* value = find(args, name);
  if (value == nullptr) return fallback;
  // Only a JSON boolean is accepted; 0, 1 or "true" are rejected.
  if (!value->is_boolean()) return Error{invalid_argument_text(name, command, "expected a boolean")};
  return value->get<bool>();
}

}  // namespace appshell::shell
