#include "windowshell/menu_arrangement.h"

namespace appshell::windowshell {

namespace {

using enum MenuRole;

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

const MenuArrangement& target_menu_arrangement() {
#if defined(__APPLE__)
  return kMacos;
#else
  return kLinux;
#endif
}

const MenuRoleEntry* find_role(const MenuArrangement& arrangement, MenuRole role) {
  for (const MenuRoleEntry& entry : arrangement.roles) {
    if (entry.role == role) return &entry;
  }
  return nullptr;
}

ArrangedMenu arrange_menu(const Menu& menu, const MenuArrangement& arrangement) {
  ArrangedMenu out{menu.id, {}};
  for (const Submenu& submenu : menu.submenus) {
    ArrangedSubmenu shown{submenu.id, submenu.title, submenu.enabled, {}};
    for (const MenuItem& item : submenu.items) {
      const MenuRoleEntry* entry = find_role(arrangement, item.role);
      if (!entry) continue;
      if (item.role == Separator && (shown.items.empty() || shown.items.back().role == Separator)) continue;
      shown.items.push_back({item.id, item.role, item.title, entry->shortcut, std::string(entry->action),
                             entry->system_submenu, item.about});
    }
    if (!shown.items.empty() && shown.items.back().role == Separator) shown.items.pop_back();
    out.submenus.push_back(std::move(shown));
  }
  return out;
}

}  // namespace appshell::windowshell
