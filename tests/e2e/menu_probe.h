#pragma once
// Test-only additions of shell-probe for the menu cases, probe scheme paths:
//   /menubar                      the main window's menu bar: per submenu its title,
//                                 whether it is enabled and its items (title and
//                                 shortcut label, "-" for a separator)
//   /menu-activate?submenu=S&item=I  activates that item of the main window's bar
//   /about                        the open about dialogs: name, version, copyright
//   /xdotool?args=A               runs xdotool with the space-separated arguments A
//                                 (percent-encoded) and answers when it has ended
//                                 (real key presses from outside the shell), with
//                                 whether it exited with 0 and its output
//   /run?program=P&args=A         the same for P: xdotool, xprop or xwininfo
//                                 (the window as the X server and window manager see it)
#include <map>
#include <string>

#include "windowshell/app.h"
#include "windowshell/scheme.h"

namespace appshell::e2e {

// Answers the paths above (main thread); false for any other path.
bool answer_menu_probe(windowshell::App& app, const std::string& path,
                       const std::map<std::string, std::string>& query, windowshell::SchemeResponder& responder);

}  // namespace appshell::e2e
