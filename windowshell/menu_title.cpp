/*
 * Strips mnemonic markers from menu titles.
 */
#include "windowshell/menu_title.h"

namespace appshell::windowshell {

std::string clean_menu_title(std::string_view title) {
  std::string out;
  out.reserve(title.size());
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title[i] != '&') {
      out += title[i];
    } else if (i + 1 < title.size() && title[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

}  // namespace appshell::windowshell
