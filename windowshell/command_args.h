#pragma once
// Reading a command's named arguments, with the one family of texts a page sees
// when an argument is missing or not of the kind the command expects:
//   missing argument `NAME` of command `COMMAND`
//   invalid argument `NAME` of command `COMMAND`: WHAT
// An argument that is absent or null is not given; arguments that are not an
// object read as no arguments at all.
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_integer.h"
#include "base/result.h"
#include "windowshell/invocation.h"

namespace appshell::windowshell {

class Args {
 public:
  // `values` and `command` must outlive the reader.
  Args(const nlohmann::json& values, std::string_view command) : values_(&values), command_(command) {}
  // The JSON arguments of `invocation` under its command's name: the part after
  // "|" of a module's command, the whole name of a shell command.
  explicit Args(const Invocation& invocation);

  std::string_view command() const { return command_; }
  const nlohmann::json& values() const { return *values_; }
  // The value of `name`; null when it is not given.
  const nlohmann::json* find(std::string_view name) const;

  Result<std::string> string(std::string_view name) const;
  Result<std::optional<std::string>> optional_string(std::string_view name) const;
  Result<bool> boolean(std::string_view name) const;
  Result<bool> optional_boolean(std::string_view name, bool fallback) const;
  Result<double> number(std::string_view name) const;
  // An integer that fits T. `expected` is the WHAT of the invalid text; by default
  // "expected an integer from MIN to MAX" with T's range.
  template <typename T>
  Result<T> integer(std::string_view name, std::string_view expected = {}) const;
  template <typename T>
  Result<T> optional_integer(std::string_view name, T fallback, std::string_view expected = {}) const;
  // An object argument, read under the same command's name.
  Result<Args> object(std::string_view name) const;

  Error missing(std::string_view name) const;
  Error invalid(std::string_view name, std::string_view what) const;

 private:
  template <typename T>
  Result<T> read_integer(std::string_view name, const nlohmann::json& value, std::string_view expected) const;

  const nlohmann::json* values_;
  std::string_view command_;
};

// ---- implementation of the templates ----

template <typename T>
Result<T> Args::read_integer(std::string_view name, const nlohmann::json& value, std::string_view expected) const {
  if (const std::optional<T> number = json_integer<T>(value)) return *number;
  if (!expected.empty()) return invalid(name, expected);
  return invalid(name, "expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                           std::to_string(std::numeric_limits<T>::max()));
}

template <typename T>
Result<T> Args::integer(std::string_view name, std::string_view expected) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return missing(name);
  return read_integer<T>(name, *value, expected);
}

template <typename T>
Result<T> Args::optional_integer(std::string_view name, T fallback, std::string_view expected) const {
  const nlohmann::json* value = find(name);
  if (value == nullptr) return fallback;
  return read_integer<T>(name, *value, expected);
}

}  // namespace appshell::windowshell
