#pragma once
// Sizes and positions. Physical pixels are device pixels: logical pixels times the
// monitor's scale factor. Positions are in the screen coordinates of the monitor list
// (origin top-left, y downwards).
#include <cstdint>
#include <string>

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

struct Monitor {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  double scale_factor = 1;
};

// logical × scale, rounded to the nearest pixel.
PhysicalSize to_physical(LogicalSize size, double scale_factor);

}  // namespace appshell::windowshell
