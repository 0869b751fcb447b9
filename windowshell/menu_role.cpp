/*
 * Maps menu roles to the names pages write and to their default titles. Parsing scans one table of
 * the sixteen role names. Titles come from a switch that marks About, Hide and Quit for the app
 * name to be appended.
 */
#include "windowshell/menu_role.h"

#include <utility>

namespace appshell::windowshell {

namespace {

constexpr std::pair<MenuRole, std::string_view> kRoleNames[] = {
    {MenuRole::About, "About"},         {MenuRole::Separator, "Separator"},
    {MenuRole::Services, "Services"},   {MenuRole::Hide, "Hide"},
    {MenuRole::HideOthers, "HideOthers"}, {MenuRole::Quit, "Quit"},
    {MenuRole::CloseWindow, "CloseWindow"}, {MenuRole::Undo, "Undo"},
    {MenuRole::Redo, "Redo"},           {MenuRole::Cut, "Cut"},
    {MenuRole::Copy, "Copy"},           {MenuRole::Paste, "Paste"},
    {MenuRole::SelectAll, "SelectAll"}, {MenuRole::ToggleFullScreen, "ToggleFullScreen"},
    {MenuRole::Minimize, "Minimize"},   {MenuRole::Zoom, "Zoom"},
};

}  // namespace

std::optional<MenuRole> parse_menu_role(std::string_view name) {
  // Matching is exact and case-sensitive, so "selectall" gives nullopt.
  for (const auto& [role, n] : kRoleNames) {
    if (n == name) return role;
  }
  return std::nullopt;
}

RoleTitle role_default_title(MenuRole role) {
  switch (role) {
    // The trailing space sets off the app name: "About " with "Notes" becomes "About Notes".
    case MenuRole::About: return {"About ", true};
    case MenuRole::Separator: return {""};
    case MenuRole::Services: return {"Services"};
    case MenuRole::Hide: return {"Hide ", true};
    case MenuRole::HideOthers: return {"Hide Others"};
    case MenuRole::Quit: return {"Quit ", true};
    // The ampersand marks the mnemonic letter and is removed by cleaning, so "C&lose Window" shows
    // as "Close Window".
    case MenuRole::CloseWindow: return {"C&lose Window"};
    case MenuRole::Undo: return {"Undo"};
    case MenuRole::Redo: return {"Redo"};
    case MenuRole::Cut: return {"Cu&t"};
    case MenuRole::Copy: return {"&Copy"};
    case MenuRole::Paste: return {"&Paste"};
    case MenuRole::SelectAll: return {"Select &All"};
    case MenuRole::ToggleFullScreen: return {"Toggle Full Screen"};
    case MenuRole::Minimize: return {"&Minimize"};
    case MenuRole::Zoom: return {"Zoom"};
  }
  // Reached only for a value outside the enumerators, and it gives an empty title.
  return {""};
}

}  // namespace appshell::windowshell
