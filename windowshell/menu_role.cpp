#include "windowshell/menu_role.h"

namespace appshell::windowshell {

RoleTitle role_default_title(MenuRole role) {
  switch (role) {
    case MenuRole::About: return {"About ", true};
    case MenuRole::Separator: return {""};
    case MenuRole::Services: return {"Services"};
    case MenuRole::Hide: return {"Hide ", true};
    case MenuRole::HideOthers: return {"Hide Others"};
    case MenuRole::Quit: return {"Quit ", true};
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
  return {""};
}

}  // namespace appshell::windowshell
