#pragma once
// A page's accelerator text ("CmdOrCtrl+Shift+Q") read as a menu shortcut: modifiers
// and one key joined by "+", the key last. Letters and modifier names are read
// without regard to case.
#include <string_view>

#include "base/result.h"
#include "windowshell/menu_arrangement.h"
#include "windowshell/menu_shortcut.h"

namespace appshell::windowshell {

// "CmdOrCtrl" is Command on macOS and Control elsewhere, after `arrangement`'s
// platform. Errors name the whole text and the part that is wrong.
Result<Shortcut> parse_accelerator(std::string_view text, const MenuArrangement& arrangement);

}  // namespace appshell::windowshell
