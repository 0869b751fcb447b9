#include "windowshell/geometry.h"

#include <cmath>

namespace appshell::windowshell {

PhysicalSize to_physical(LogicalSize size, double scale_factor) {
  return {static_cast<std::uint32_t>(std::lround(size.width * scale_factor)),
          static_cast<std::uint32_t>(std::lround(size.height * scale_factor))};
}

}  // namespace appshell::windowshell
