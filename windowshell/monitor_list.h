#pragma once
// Questions answered from the list of monitors that the backend reports.
#include <optional>
#include <vector>

#include "windowshell/geometry.h"

namespace appshell::windowshell {

// The monitor the desktop names its main one; none when no monitor is so named.
std::optional<Monitor> primary_monitor(const std::vector<Monitor>& monitors);

// The monitor whose area holds the point (x, y), in physical pixels of the list's
// coordinates. An area holds its left and top edges but not its right and bottom
// ones, so a point on the border of two side-by-side monitors belongs to one of them.
// Where areas overlap the earlier monitor in the list wins; none holds a point in a
// gap between monitors or outside all of them.
std::optional<Monitor> monitor_from_point(const std::vector<Monitor>& monitors, double x, double y);

}  // namespace appshell::windowshell
