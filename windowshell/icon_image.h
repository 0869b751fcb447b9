#pragma once
// A picture for an icon as the commands receive it: the bytes of an image file, or
// RGBA pixels row by row. The backend reads either (backend.h).
#include <cstdint>
#include <variant>

#include "base/http_response.h"

namespace appshell::windowshell {

struct EncodedImage {
  Bytes bytes;  // a whole image file: PNG, or another format the platform reads
};

struct RgbaImage {
  Bytes pixels;  // width * height * 4 bytes
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

using IconImage = std::variant<EncodedImage, RgbaImage>;

}  // namespace appshell::windowshell
