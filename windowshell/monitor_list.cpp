/*
 * Picks a monitor from the backend's list, by its primary flag or by a point. It scans in list
 * order and returns a copy of the first match.
 */
#include "windowshell/monitor_list.h"

namespace appshell::windowshell {

std::optional<Monitor> primary_monitor(const std::vector<Monitor>& monitors) {
  for (const Monitor& m : monitors) {
    if (m.primary) return m;
  }
  return std::nullopt;
}

std::optional<Monitor> monitor_from_point(const std::vector<Monitor>& monitors, double x, double y) {
  for (const Monitor& m : monitors) {
    // In doubles: position + size can pass the 32-bit range.
    const double left = m.position.x;
    const double top = m.position.y;
    const double right = left + static_cast<double>(m.size.width);
    const double bottom = top + static_cast<double>(m.size.height);
    // The test is half-open: a monitor at x 0 with width 1920 holds x 1919.5 but not x 1920.
    if (x >= left && x < right && y >= top && y < bottom) return m;
  }
  return std::nullopt;
}

}  // namespace appshell::windowshell
