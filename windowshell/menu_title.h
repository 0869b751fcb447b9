#pragma once
// Menu titles are stored with mnemonic ampersands and cleaned before they are shown.
#include <string>
#include <string_view>

namespace appshell::windowshell {

// Each "&&" becomes one literal "&"; every other "&" is removed.
std::string clean_menu_title(std::string_view title);

}  // namespace appshell::windowshell
