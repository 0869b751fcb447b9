/*
 * Issues process-wide menu identifiers from an atomic counter and finds submenus by identifier
 * with a linear scan.
 */
#include "windowshell/menu.h"

#include <atomic>
#include <cstdint>

namespace appshell::windowshell {

std::string next_menu_id() {
  static std::atomic<std::uint64_t> next{1};
  // Relaxed ordering is enough because only each value's uniqueness matters.
  return "menu-" + std::to_string(next.fetch_add(1, std::memory_order_relaxed));
}

const Submenu* find_submenu(const Menu& menu, std::string_view id) {
  for (const Submenu& submenu : menu.submenus) {
    if (submenu.id == id) return &submenu;
  }
  return nullptr;
}

}  // namespace appshell::windowshell
