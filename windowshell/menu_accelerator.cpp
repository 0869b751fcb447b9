/*
 * Parses accelerator text into a Shortcut. parse_accelerator splits on '+' and trims spaces from
 * each part. It reads every part but the last as a modifier through modifier_named and the last as
 * the key through key_named, OR-ing the modifier bits together. Both lookups lower-case the
 * written text first. Keys come back as views into static tables, so the Shortcut never refers to
 * the caller's text.
 */
#include "windowshell/menu_accelerator.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace appshell::windowshell {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only spaces are trimmed; tabs and other whitespace stay and make the part unknown.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The keys a shortcut can name; Shortcut::key views these texts, which live as long
// as the program.
constexpr std::string_view kSingleKeys = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::array<std::string_view, 24> kFunctionKeys = {
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
// Lower-case name as written, the key's name as the desktop knows it.
constexpr std::pair<std::string_view, std::string_view> kNamedKeys[] = {
    {"space", "space"},       {"tab", "Tab"},           {"enter", "Return"},      {"return", "Return"},
    {"escape", "Escape"},     {"esc", "Escape"},        {"backspace", "BackSpace"}, {"delete", "Delete"},
    {"insert", "Insert"},     {"home", "Home"},         {"end", "End"},           {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"}, {"up", "Up"},            {"down", "Down"},         {"left", "Left"},
    {"right", "Right"},       {"arrowup", "Up"},        {"arrowdown", "Down"},    {"arrowleft", "Left"},
    {"arrowright", "Right"},  {"plus", "plus"},         {"minus", "minus"},       {"equal", "equal"},
    {"comma", "comma"},       {"period", "period"},     {"slash", "slash"},
};

// A single character must be a letter or digit and yields that character from kSingleKeys. Longer
// names are matched case-insensitively against F1 to F24 first, then against the kNamedKeys
// spellings. For example, "ESC" becomes "esc" and maps to "Escape".
std::optional<std::string_view> key_named(std::string_view written) {
  const std::string name = lower(written);
  if (name.size() == 1) {
    const auto at = kSingleKeys.find(name[0]);
    if (at != std::string_view::npos) return kSingleKeys.substr(at, 1);
    return std::nullopt;
  }
  for (std::string_view key : kFunctionKeys) {
    if (lower(key) == name) return key;
  }
  for (const auto& [spelling, key] : kNamedKeys) {
    if (spelling == name) return key;
  }
  return std::nullopt;
}

std::optional<unsigned> modifier_named(std::string_view written, bool command_platform) {
  const std::string name = lower(written);
  if (name == "shift") return kShift;
  if (name == "ctrl" || name == "control") return kControl;
  if (name == "alt" || name == "option") return kOption;
  if (name == "super" || name == "cmd" || name == "command" || name == "meta") return kCommand;
  // The combined spellings follow the platform: "CmdOrCtrl" gives kCommand when command_platform
  // is true and kControl otherwise.
  if (name == "cmdorctrl" || name == "commandorcontrol" || name == "cmdorcontrol" || name == "commandorctrl") {
    return command_platform ? kCommand : kControl;
  }
  return std::nullopt;
}

}  // namespace

Result<Shortcut> parse_accelerator(std::string_view text, const MenuArrangement& arrangement) {
  auto fail = [&](const std::string& why) {
    return Error{"invalid accelerator \"" + std::string(text) + "\": " + why};
  };
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  // Example: "Ctrl + Shift+Q" gives "Ctrl", "Shift", "Q". A leading, trailing or doubled '+'
  // yields an empty part.
  for (;;) {
    const auto plus = rest.find('+');
    parts.push_back(trimmed(rest.substr(0, plus)));
    if (plus == std::string_view::npos) break;
    rest.remove_prefix(plus + 1);
  }
  for (std::string_view part : parts) {
    // An empty text is one empty part and fails with "no key". "Ctrl++" gives empty parts and the
    // hint to write Plus.
    if (part.empty()) return fail(parts.size() == 1 ? "no key" : "an empty part (write the key + as \"Plus\")");
  }
  const bool command_platform = arrangement.platform == "macos";
  Shortcut shortcut;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto modifier = modifier_named(parts[i], command_platform);
    if (!modifier) return fail("unknown modifier \"" + std::string(parts[i]) + "\"");
    // Modifiers are OR-ed, so a repeated one has no further effect: "Shift+Shift+A" equals
    // "Shift+A".
    shortcut.modifiers |= *modifier;
  }
  auto key = key_named(parts.back());
  if (!key) {
    // A text ending in a modifier, such as "Ctrl+Shift", gets a clearer message than "unknown
    // key".
    if (modifier_named(parts.back(), command_platform)) return fail("no key after the modifiers");
    return fail("unknown key \"" + std::string(parts.back()) + "\"");
  }
  shortcut.key = *key;
  return shortcut;
}

}  // namespace appshell::windowshell
