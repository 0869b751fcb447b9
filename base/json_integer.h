#pragma once
// Reads a JSON number as an integer of type T: only integral JSON numbers (signed or
// unsigned) whose value fits T are accepted; floats, bools, strings and values out
// of T's range give nullopt.
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace appshell {

template <class T>
std::optional<T> json_integer(const nlohmann::json& value) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "json_integer needs an integer type");
  if (!value.is_number_integer()) return std::nullopt;  // false for floats, bools, strings
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(v);
  }
  auto v = value.get<std::int64_t>();
  if constexpr (std::is_signed_v<T>) {
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
      return std::nullopt;
    }
  } else {
    if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::nullopt;
    }
  }
  return static_cast<T>(v);
}

}  // namespace appshell
