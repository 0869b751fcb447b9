// The default menu as each platform shows it, row by row.
#include "windowshell/menu_arrangement.h"

#include <gtest/gtest.h>

#include <set>

#include "windowshell/default_menu.h"

namespace appshell::windowshell {
namespace {

// One flattened line of an arranged menu. The defaulted == compares every field, so a wrong
// shortcut or action fails the comparison just as a wrong title does.
struct Row {
  std::string submenu;
  std::string title;  // "-" for a separator
  std::optional<Shortcut> shortcut;
  std::string action;
  bool operator==(const Row&) const = default;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it in failure output. The
// modifiers print as their numeric bit mask.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.submenu << " | " << row.title << " | ";
  if (row.shortcut) *out << row.shortcut->modifiers << "+" << row.shortcut->key;
  *out << " | " << row.action;
}

// Builds the default menu for a fixed name and version, then arranges it for the given platform.
// This uses EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that returns a
// value.
ArrangedMenu default_menu_for(const MenuArrangement& arrangement) {
  ModelMenuCreator creator("Velmoor Varuri");
  auto menu = build_default_menu({"Velmoor Varuri", "3.57.3", std::nullopt, std::nullopt}, creator);
  EXPECT_TRUE(menu.ok());
  return arrange_menu(menu.value(), arrangement);
}

// Walks the submenus in order. An empty submenu still yields one "(no items)" row, so its presence
// and position are checked. Separators show as "-" whatever their title.
std::vector<Row> rows_of(const ArrangedMenu& menu) {
  std::vector<Row> out;
  for (const ArrangedSubmenu& submenu : menu.submenus) {
    if (submenu.items.empty()) out.push_back({submenu.title, "(no items)", std::nullopt, ""});
    for (const ArrangedItem& item : submenu.items) {
      out.push_back({submenu.title, item.role == MenuRole::Separator ? "-" : item.title, item.shortcut, item.action});
    }
  }
  return out;
}

// Short aliases so that each expected row fits on one line.
constexpr unsigned Cmd = kCommand, Shift = kShift, Opt = kOption, Ctrl = kControl;
const std::nullopt_t none = std::nullopt;

// macOS keeps the whole application submenu: Services, Hide and Hide Others, each between
// separators. Actions are selector names ending in a colon, and Zoom has no shortcut.
TEST(MenuArrangement, MacosShowsTheWholeStandardMenu) {
  std::vector<Row> want = {
      {"Velmoor Varuri", "About Velmoor Varuri", none, "orderFrontStandardAboutPanelWithOptions:"},
      {"Velmoor Varuri", "-", none, ""},
      {"Velmoor Varuri", "Services", none, ""},
      {"Velmoor Varuri", "-", none, ""},
      {"Velmoor Varuri", "Hide Velmoor Varuri", Shortcut{Cmd, "h"}, "hide:"},
      {"Velmoor Varuri", "Hide Others", Shortcut{Opt | Cmd, "h"}, "hideOtherApplications:"},
      {"Velmoor Varuri", "-", none, ""},
      {"Velmoor Varuri", "Quit Velmoor Varuri", Shortcut{Cmd, "q"}, "terminate:"},
      {"File", "Close Window", Shortcut{Cmd, "w"}, "performClose:"},
      {"Edit", "Undo", Shortcut{Cmd, "z"}, "undo:"},
      {"Edit", "Redo", Shortcut{Shift | Cmd, "z"}, "redo:"},
      {"Edit", "-", none, ""},
      {"Edit", "Cut", Shortcut{Cmd, "x"}, "cut:"},
      {"Edit", "Copy", Shortcut{Cmd, "c"}, "copy:"},
      {"Edit", "Paste", Shortcut{Cmd, "v"}, "paste:"},
      {"Edit", "Select All", Shortcut{Cmd, "a"}, "selectAll:"},
      {"View", "Toggle Full Screen", Shortcut{Ctrl | Cmd, "f"}, "toggleFullScreen:"},
      {"Window", "Minimize", Shortcut{Cmd, "m"}, "performMiniaturize:"},
      {"Window", "Zoom", none, "performZoom:"},
      {"Window", "-", none, ""},
      {"Window", "Close Window", Shortcut{Cmd, "w"}, "performClose:"},
      {"Help", "(no items)", none, ""},
  };
  ArrangedMenu menu = default_menu_for(macos_menu_arrangement());
  EXPECT_EQ(rows_of(menu), want);
  // Services holds the submenu that the system fills; no other item does.
  for (const auto& submenu : menu.submenus)
    for (const auto& item : submenu.items) EXPECT_EQ(item.system_submenu, item.role == MenuRole::Services);
}

// Compared with macOS, the application submenu loses Services, Hide and Hide Others. The
// separators around them collapse, leaving About, one separator, then Quit. Command becomes
// Control, full screen uses a bare F11, and actions are hyphenated names.
TEST(MenuArrangement, LinuxLeavesOutWhatItLacksAndUsesControl) {
  std::vector<Row> want = {
      {"Velmoor Varuri", "About Velmoor Varuri", none, "about"},
      {"Velmoor Varuri", "-", none, ""},
      {"Velmoor Varuri", "Quit Velmoor Varuri", Shortcut{Ctrl, "q"}, "quit"},
      {"File", "Close Window", Shortcut{Ctrl, "w"}, "close-window"},
      {"Edit", "Undo", Shortcut{Ctrl, "z"}, "undo"},
      {"Edit", "Redo", Shortcut{Shift | Ctrl, "z"}, "redo"},
      {"Edit", "-", none, ""},
      {"Edit", "Cut", Shortcut{Ctrl, "x"}, "cut"},
      {"Edit", "Copy", Shortcut{Ctrl, "c"}, "copy"},
      {"Edit", "Paste", Shortcut{Ctrl, "v"}, "paste"},
      {"Edit", "Select All", Shortcut{Ctrl, "a"}, "select-all"},
      {"View", "Toggle Full Screen", Shortcut{0, "F11"}, "toggle-fullscreen"},
      {"Window", "Minimize", Shortcut{Ctrl, "m"}, "minimize"},
      {"Window", "Zoom", none, "zoom"},
      {"Window", "-", none, ""},
      {"Window", "Close Window", Shortcut{Ctrl, "w"}, "close-window"},
      {"Help", "(no items)", none, ""},
  };
  EXPECT_EQ(rows_of(default_menu_for(linux_menu_arrangement())), want);
}

// On any other platform the body is empty and the test passes.
TEST(MenuArrangement, TheBuildPicksTheRunningPlatform) {
#if defined(__linux__)
  EXPECT_EQ(&target_menu_arrangement(), &linux_menu_arrangement());
#elif defined(__APPLE__)
  EXPECT_EQ(&target_menu_arrangement(), &macos_menu_arrangement());
#endif
}

// Builds twice from the same creator and inputs, so identifiers must differ both within one build
// and across builds. Window and Help are left out of the count because both builds give them the
// fixed ids. Uniqueness holds exactly when the set ends up the same size as the count.
TEST(MenuArrangement, IdentifiersAreUniqueAndOnlyWindowAndHelpAreFixed) {
  ModelMenuCreator creator("Velmoor Varuri");
  DefaultMenuInputs inputs{"Velmoor Varuri", "3.57.3", std::nullopt, std::nullopt};
  auto first = build_default_menu(inputs, creator);
  auto second = build_default_menu(inputs, creator);
  ASSERT_TRUE(first.ok() && second.ok());
  std::set<std::string> seen;
  std::size_t count = 0;
  for (const Menu* menu : {&first.value(), &second.value()}) {
    seen.insert(menu->id);
    ++count;
    for (const Submenu& submenu : menu->submenus) {
      bool fixed = submenu.title == "Window" || submenu.title == "Help";
      if (!fixed) {
        seen.insert(submenu.id);
        ++count;
      }
      for (const MenuItem& item : submenu.items) {
        seen.insert(item.id);
        ++count;
      }
    }
    // In the default order (application, File, Edit, View, Window, Help), Window is at index 4 and
    // Help at index 5.
    EXPECT_EQ(menu->submenus[4].id, kWindowMenuId);
    EXPECT_EQ(menu->submenus[5].id, kHelpMenuId);
  }
  EXPECT_EQ(seen.size(), count);
  // No generated id may equal either fixed id.
  EXPECT_FALSE(seen.contains(std::string(kWindowMenuId)));
  EXPECT_FALSE(seen.contains(std::string(kHelpMenuId)));
}

}  // namespace
}  // namespace appshell::windowshell
