#include "windowshell/theme.h"

#include <gtest/gtest.h>

#include <string>

namespace appshell::windowshell {
namespace {

TEST(Theme, DarkWhenPreferredOrWhenTheThemeNameEndsInDark) {
  struct Case {
    bool prefer_dark;
    const char* theme_name;
    const char* look;
  };
  const Case cases[] = {
      {false, "Adwaita", "light"},
      {false, "", "light"},
      {true, "Adwaita", "dark"},   // the preference alone
      {true, "", "dark"},
      {false, "Adwaita-dark", "dark"},
      {false, "Arc-Dark", "dark"},  // the ending in any case
      {false, "-dark", "dark"},
      {false, "dark", "light"},            // no dash: not the convention
      {false, "Nordic-darker", "light"},   // "-dark" inside the name only
      {false, "Dark-Adwaita", "light"},
      {false, "Adwaita-dark ", "light"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(theme_text(theme_from_preference(c.prefer_dark, c.theme_name))), c.look)
        << c.prefer_dark << " " << c.theme_name;
  }
}

}  // namespace
}  // namespace appshell::windowshell
