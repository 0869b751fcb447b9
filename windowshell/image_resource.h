#pragma once
// An image kept in a web view's resource table, as the page's Image objects name it
// by resource id; commands that take an icon accept its id.
#include <utility>

#include "windowshell/icon_image.h"
#include "windowshell/resource_table.h"

namespace appshell::windowshell {

struct ImageResource final : Resource {
  explicit ImageResource(RgbaImage pixels) : image(std::move(pixels)) {}
  RgbaImage image;
};

}  // namespace appshell::windowshell
