#pragma once
// The window shell's own version: what the app module answers for the shell the
// application runs in, apart from the application's version.
#include <string_view>

namespace appshell::windowshell {

inline constexpr std::string_view kAppShellVersion = "1.0.0";

}  // namespace appshell::windowshell
