/*
 * Checks that clean_menu_title removes single ampersand marks and turns each doubled ampersand
 * into one literal ampersand.
 */
#include "windowshell/menu_title.h"

#include <gtest/gtest.h>

namespace appshell::windowshell {
namespace {

// Ampersands are read in pairs from the left: "&&&" is a doubled pair followed by a lone mark,
// giving "&". A trailing lone "&" simply disappears.
TEST(MenuTitle, DoubledAmpersandsStayOnceAndOthersGo) {
  struct Row {
    const char* stored;
    const char* shown;
  } rows[] = {
      {"&Copy", "Copy"},           {"Cu&t", "Cut"},
      {"C&lose Window", "Close Window"}, {"Select &All", "Select All"},
      {"Undo", "Undo"},            {"Tom && Jerry", "Tom & Jerry"},
      {"A&B", "AB"},               {"&&&", "&"},
      {"&&&&", "&&"},              {"end&", "end"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(clean_menu_title(row.stored), row.shown) << row.stored;
}

}  // namespace
}  // namespace appshell::windowshell
