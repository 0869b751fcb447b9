/*
 * Wraps the embedded icon pixels in a WindowIcon with a width and height of 32.
 */
#include "context/window_icon.h"

#include "context_generated/window_icon_data.h"

namespace appshell::context {

// The build stops if the generated data does not hold exactly 32 × 32 × 4 bytes.
static_assert(kWindowIconRgba_size == kWindowIconSize * kWindowIconSize * 4,
              "icons/32x32.rgba must hold 32 by 32 RGBA pixels (4,096 bytes)");

WindowIcon window_icon() {
  return WindowIcon{std::span<const std::uint8_t>(kWindowIconRgba, kWindowIconRgba_size), kWindowIconSize,
                    kWindowIconSize};
}

}  // namespace appshell::context
