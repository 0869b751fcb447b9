#pragma once
// A menu shortcut: a set of modifiers and one key.
#include <string_view>

namespace appshell::windowshell {

enum MenuModifier : unsigned {
  kShift = 1u << 0,
  kControl = 1u << 1,
  kOption = 1u << 2,
  kCommand = 1u << 3,
};

struct Shortcut {
  unsigned modifiers = 0;  // MenuModifier bits
  // A lower-case letter, or a function key by its name ("F11").
  std::string_view key;
  bool operator==(const Shortcut&) const = default;
};

}  // namespace appshell::windowshell
