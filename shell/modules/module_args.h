#pragma once
// Reading the named arguments of a module command, with the texts a page sees
// when one is missing or of the wrong kind.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace appshell::shell {

// A required text argument.
Result<std::string> string_argument(const nlohmann::json& args, std::string_view name,
                                    std::string_view command);

// An optional text argument: absent or null gives no value.
Result<std::optional<std::string>> optional_string_argument(const nlohmann::json& args,
                                                            std::string_view name,
                                                            std::string_view command);

// An optional boolean argument: absent or null gives `fallback`.
Result<bool> optional_bool_argument(const nlohmann::json& args, std::string_view name,
                                    std::string_view command, bool fallback);

// "invalid argument `name` of command `command`: " + what.
std::string invalid_argument_text(std::string_view name, std::string_view command, std::string_view what);

}  // namespace appshell::shell
