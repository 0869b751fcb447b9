/*
 * Maps platform-neutral menus onto one platform's conventions. Each arrangement is a static table
 * of role entries giving a shortcut, an action name and whether the item is a system submenu. A
 * role missing from the table is dropped from that platform's menus. arrange_menu handles the
 * stored Menu model, while arrange_menu_node and arrange_menu_items walk a MenuNode tree, cleaning
 * titles and recursing into submenus. Both paths drop leading, repeated and trailing separators.
 */
#include "windowshell/menu_arrangement.h"

#include "windowshell/menu_title.h"

namespace appshell::windowshell {

namespace {

using enum MenuRole;

// Command or Control plus any extra modifier bits; e.g. command("h", kOption) is Command+Option+H.
constexpr Shortcut command(std::string_view key, unsigned more = 0) { return {kCommand | more, key}; }
constexpr Shortcut control(std::string_view key, unsigned more = 0) { return {kControl | more, key}; }

constexpr MenuRoleEntry kMacosRoles[] = {
    {About, std::nullopt, "orderFrontStandardAboutPanelWithOptions:"},
    {Separator, std::nullopt, ""},
    {Services, std::nullopt, "", true},
    {Hide, command("h"), "hide:"},
    {HideOthers, command("h", kOption), "hideOtherApplications:"},
    {Quit, command("q"), "terminate:"},
    {CloseWindow, command("w"), "performClose:"},
    {Undo, command("z"), "undo:"},
    {Redo, command("z", kShift), "redo:"},
    {Cut, command("x"), "cut:"},
    {Copy, command("c"), "copy:"},
    {Paste, command("v"), "paste:"},
    {SelectAll, command("a"), "selectAll:"},
    {ToggleFullScreen, command("f", kControl), "toggleFullScreen:"},
    {Minimize, command("m"), "performMiniaturize:"},
    {Zoom, std::nullopt, "performZoom:"},
};

// No Services, Hide or Hide Others: the desktop has no counterpart. Command shortcuts
// are Control ones; full screen is F11, the desktop's convention.
constexpr MenuRoleEntry kLinuxRoles[] = {
    {About, std::nullopt, "about"},
    {Separator, std::nullopt, ""},
    {Quit, control("q"), "quit"},
    {CloseWindow, control("w"), "close-window"},
    {Undo, control("z"), "undo"},
    {Redo, control("z", kShift), "redo"},
    {Cut, control("x"), "cut"},
    {Copy, control("c"), "copy"},
    {Paste, control("v"), "paste"},
    {SelectAll, control("a"), "select-all"},
    {ToggleFullScreen, Shortcut{0, "F11"}, "toggle-fullscreen"},
    {Minimize, control("m"), "minimize"},
    {Zoom, std::nullopt, "zoom"},
};

constexpr MenuArrangement kMacos{"macos", kMacosRoles};
constexpr MenuArrangement kLinux{"linux", kLinuxRoles};

}  // namespace

const MenuArrangement& macos_menu_arrangement() { return kMacos; }
const MenuArrangement& linux_menu_arrangement() { return kLinux; }

// Chosen at compile time: Apple builds get the macOS table, all others the Linux one.
const MenuArrangement& target_menu_arrangement() {
#if defined(__APPLE__)
  return kMacos;
#else
  return kLinux;
#endif
}

// Linear search; the first entry with the role wins, and null means the platform has no such item.
const MenuRoleEntry* find_role(const MenuArrangement& arrangement, MenuRole role) {
  for (const MenuRoleEntry& entry : arrangement.roles) {
    if (entry.role == role) return &entry;
  }
  return nullptr;
}

namespace {

// A separator never leads, ends or follows another.
void push_shown(std::vector<ArrangedItem>& shown, ArrangedItem item) {
  // Only Standard separators count. One is skipped when nothing is shown yet or when the last
  // shown item is itself a separator.
  if (item.kind == ArrangedKind::Standard && item.role == MenuRole::Separator &&
      (shown.empty() || (shown.back().kind == ArrangedKind::Standard && shown.back().role == MenuRole::Separator))) {
    return;
  }
  shown.push_back(std::move(item));
}

// push_shown cannot know an item is last, so at most one trailing separator remains; one pop
// therefore suffices.
void drop_trailing_separator(std::vector<ArrangedItem>& shown) {
  if (!shown.empty() && shown.back().kind == ArrangedKind::Standard &&
      shown.back().role == MenuRole::Separator) {
    shown.pop_back();
  }
}

// Yields nothing for Menu nodes and for predefined roles this platform lacks. Predefined items
// take their shortcut and action from the role table and submenus recurse. Normal, Check and Icon
// items keep the node's own accelerator, checked state and icon.
std::optional<ArrangedItem> arrange_node(const MenuNode& node, const MenuArrangement& arrangement) {
  ArrangedItem out;
  out.id = node.id;
  out.title = clean_menu_title(node.text);
  out.enabled = node.enabled;
  switch (node.kind) {
    case MenuNodeKind::Menu: return std::nullopt;
    case MenuNodeKind::Predefined: {
      const MenuRoleEntry* entry = find_role(arrangement, node.role);
      if (!entry) return std::nullopt;
      out.role = node.role;
      out.shortcut = entry->shortcut;
      out.action = std::string(entry->action);
      out.system_submenu = entry->system_submenu;
      out.about = node.about;
      return out;
    }
    case MenuNodeKind::Submenu:
      out.kind = ArrangedKind::Submenu;
      // Recursion arranges nested submenus with the same separator rules.
      out.items = arrange_menu_items(node, arrangement);
      return out;
    case MenuNodeKind::Normal: out.kind = ArrangedKind::Normal; break;
    case MenuNodeKind::Check: out.kind = ArrangedKind::Check; break;
    case MenuNodeKind::Icon: out.kind = ArrangedKind::Icon; break;
  }
  out.shortcut = node.accelerator;
  out.checked = node.checked;
  out.icon = node.icon;
  return out;
}

}  // namespace

std::vector<ArrangedItem> arrange_menu_items(const MenuNode& menu, const MenuArrangement& arrangement) {
  std::vector<ArrangedItem> shown;
  for (const auto& item : menu.items) {
    if (auto arranged = arrange_node(*item, arrangement)) push_shown(shown, std::move(*arranged));
  }
  drop_trailing_separator(shown);
  return shown;
}

ArrangedMenu arrange_menu_node(const MenuNode& menu, const MenuArrangement& arrangement) {
  ArrangedMenu out{menu.id, {}};
  for (const auto& item : menu.items) {
    // Only submenu children become top-level submenus; other items at the top level are ignored.
    if (item->kind != MenuNodeKind::Submenu) continue;
    out.submenus.push_back(
        {item->id, clean_menu_title(item->text), item->enabled, arrange_menu_items(*item, arrangement)});
  }
  return out;
}

ArrangedMenu arrange_menu(const Menu& menu, const MenuArrangement& arrangement) {
  ArrangedMenu out{menu.id, {}};
  for (const Submenu& submenu : menu.submenus) {
    // Titles are used as stored here, unlike the MenuNode path, which cleans them.
    ArrangedSubmenu shown{submenu.id, submenu.title, submenu.enabled, {}};
    for (const MenuItem& item : submenu.items) {
      const MenuRoleEntry* entry = find_role(arrangement, item.role);
      if (!entry) continue;
      // Same rule as push_shown: no separator first in a submenu or twice in a row.
      if (item.role == MenuRole::Separator && (shown.items.empty() || shown.items.back().role == Separator)) continue;
      ArrangedItem standard;
      standard.id = item.id;
      standard.role = item.role;
      standard.title = item.title;
      standard.shortcut = entry->shortcut;
      standard.action = std::string(entry->action);
      standard.system_submenu = entry->system_submenu;
      standard.about = item.about;
      shown.items.push_back(std::move(standard));
    }
    // The one possible trailing separator is removed; a submenu left empty is still added.
    if (!shown.items.empty() && shown.items.back().role == Separator) shown.items.pop_back();
    out.submenus.push_back(std::move(shown));
  }
  return out;
}

}  // namespace appshell::windowshell
