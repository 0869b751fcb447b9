#pragma once
// Sizes and positions. Physical pixels are device pixels: logical pixels times the
// monitor's scale factor. Positions are in the screen coordinates of the monitor list
// (origin top-left, y downwards).
#include <cstdint>
#include <string>

#include "base/result.h"

namespace appshell::windowshell {

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

struct Monitor {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1;
  bool primary = false;  // the one the desktop names its main monitor
};

// logical × scale, rounded to the nearest pixel (halves away from zero). A result that
// is not a finite number or does not fit the pixel type (0..4294967295 for a size,
// -2147483648..2147483647 for a position) is an error.
Result<PhysicalSize> to_physical(LogicalSize size, double scale_factor);
Result<PhysicalPosition> to_physical(LogicalPosition position, double scale_factor);

}  // namespace appshell::windowshell
