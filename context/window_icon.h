#pragma once
// The default window icon: 32 by 32 pixels of RGBA (4 bytes a pixel, rows top
// to bottom), 4,096 bytes stored in the program. Made from icons/32x32.png
// (icons/32x32.rgba holds its pixels; tools/make_icons.sh makes both).
#include <cstdint>
#include <span>

namespace appshell::context {

struct WindowIcon {
  std::span<const std::uint8_t> rgba;  // 4 bytes a pixel
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

inline constexpr std::uint32_t kWindowIconSize = 32;

// The stored icon: width and height 32, 4,096 bytes of pixels.
WindowIcon window_icon();

}  // namespace appshell::context
