// Accelerator texts read as shortcuts, and the errors for those that are not.
#include "windowshell/menu_accelerator.h"

#include <gtest/gtest.h>

namespace appshell::windowshell {
namespace {

// Each text is parsed under both arrangements. CmdOrCtrl becomes Control on Linux and Command on
// macOS, while Super means Command and Alt means Option on both. Keys come out normalized: letters
// in lowercase, function keys as "F11", "PageDown" as "Page_Down" and "Plus" as "plus". Spaces
// around "+" are allowed.
TEST(MenuAccelerator, ReadsModifiersAndKeysWithoutRegardToCase) {
  struct Case {
    const char* text;
    Shortcut linux_shortcut;
    Shortcut macos_shortcut;
  };
  const Case cases[] = {
      {"CmdOrCtrl+Shift+K", {kControl | kShift, "k"}, {kCommand | kShift, "k"}},
      {"ctrl+alt+7", {kControl | kOption, "7"}, {kControl | kOption, "7"}},
      {"Super + Q", {kCommand, "q"}, {kCommand, "q"}},
      {"F5", {0, "F5"}, {0, "F5"}},
      {"Shift+f11", {kShift, "F11"}, {kShift, "F11"}},
      {"Control+PageDown", {kControl, "Page_Down"}, {kControl, "Page_Down"}},
      {"Alt+Plus", {kOption, "plus"}, {kOption, "plus"}},
  };
  for (const Case& c : cases) {
    auto on_linux = parse_accelerator(c.text, linux_menu_arrangement());
    // The Linux error is streamed so that a failing case shows why it was refused.
    ASSERT_TRUE(on_linux.ok()) << c.text << ": " << on_linux.error();
    EXPECT_EQ(*on_linux, c.linux_shortcut) << c.text;
    auto on_macos = parse_accelerator(c.text, macos_menu_arrangement());
    ASSERT_TRUE(on_macos.ok()) << c.text;
    EXPECT_EQ(*on_macos, c.macos_shortcut) << c.text;
  }
}

// Each message quotes the whole text and then names the part at fault. "Ctrl++" yields an empty
// part because "+" is the separator, so the key itself must be written "Plus". F25 is an unknown
// key, although F5 and F11 are read.
TEST(MenuAccelerator, NamesTheWholeTextAndTheWrongPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "invalid accelerator \"\": no key"},
      {"Hyper+K", "invalid accelerator \"Hyper+K\": unknown modifier \"Hyper\""},
      {"Ctrl+Banana", "invalid accelerator \"Ctrl+Banana\": unknown key \"Banana\""},
      {"Ctrl+Shift", "invalid accelerator \"Ctrl+Shift\": no key after the modifiers"},
      {"Ctrl++", "invalid accelerator \"Ctrl++\": an empty part (write the key + as \"Plus\")"},
      {"F25", "invalid accelerator \"F25\": unknown key \"F25\""},
  };
  for (const auto& [text, error] : cases) {
    auto result = parse_accelerator(text, linux_menu_arrangement());
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_EQ(result.error(), error);
  }
}

}  // namespace
}  // namespace appshell::windowshell
