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
  // A lower-case letter or a digit, or a key by the desktop's name for it ("F11",
  // "Page_Up"); always a text that lives as long as the program.
  std::string_view key;
  bool operator==(const Shortcut&) const = default;
};

}  // namespace appshell::windowshell
