#pragma once
// The light or dark look that the desktop asks applications for.
#include <string_view>

namespace appshell::windowshell {

enum class Theme { Light, Dark };

// Dark when the desktop prefers dark variants of applications, or when its theme is
// itself a dark one: by convention such a theme's name ends in "-dark" (in any case,
// as in "Adwaita-dark" or "Arc-Dark"). Light otherwise.
Theme theme_from_preference(bool prefer_dark, std::string_view theme_name);

// "light" or "dark", as the page reads it.
const char* theme_text(Theme theme);

}  // namespace appshell::windowshell
