/*
 * Turns the desktop's dark preference and theme name into a Theme, and a Theme into the text the
 * page reads.
 */
#include "windowshell/theme.h"

#include "base/ascii.h"

namespace appshell::windowshell {

Theme theme_from_preference(bool prefer_dark, std::string_view theme_name) {
  if (prefer_dark) return Theme::Dark;
  constexpr std::string_view kDarkEnding = "-dark";
  // The size check keeps substr in range; "Arc-Dark" yields "-Dark", which matches.
  if (theme_name.size() >= kDarkEnding.size() &&
      ascii::equals_ignoring_case(theme_name.substr(theme_name.size() - kDarkEnding.size()), kDarkEnding)) {
    return Theme::Dark;
  }
  return Theme::Light;
}

const char* theme_text(Theme theme) { return theme == Theme::Dark ? "dark" : "light"; }

}  // namespace appshell::windowshell
