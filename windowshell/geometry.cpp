/*
 * Converts logical sizes and positions to physical pixels by scaling and rounding each coordinate,
 * failing when a result is not finite or falls outside the pixel type.
 */
#include "windowshell/geometry.h"

#include <cmath>
#include <limits>
#include <optional>

namespace appshell::windowshell {

namespace {

// value × scale rounded to the nearest integer of type T, or nothing when it doesn't fit.
template <typename T>
std::optional<T> scaled(double value, double scale_factor) {
  double rounded = std::round(value * scale_factor);
  // A NaN or infinite value or scale ends here, before the range comparison.
  if (!std::isfinite(rounded)) return std::nullopt;
  if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<T>::max())) {
    return std::nullopt;
  }
  return static_cast<T>(rounded);
}

}  // namespace

Result<PhysicalSize> to_physical(LogicalSize size, double scale_factor) {
  auto width = scaled<std::uint32_t>(size.width, scale_factor);
  auto height = scaled<std::uint32_t>(size.height, scale_factor);
  // Width and height are checked separately: width 100 at scale 1.5 gives 150, while -1 at scale 1
  // rounds to -1 and falls outside the unsigned range.
  if (!width || !height) return Error{"a size must be between 0 and 4294967295 physical pixels"};
  return PhysicalSize{*width, *height};
}

Result<PhysicalPosition> to_physical(LogicalPosition position, double scale_factor) {
  auto x = scaled<std::int32_t>(position.x, scale_factor);
  auto y = scaled<std::int32_t>(position.y, scale_factor);
  if (!x || !y) return Error{"a position must be between -2147483648 and 2147483647 physical pixels"};
  return PhysicalPosition{*x, *y};
}

}  // namespace appshell::windowshell
