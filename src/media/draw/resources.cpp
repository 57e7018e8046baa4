#include "media/draw/resources.h"

#include <strings.h>

#include <cstdint>

namespace moDraw {

// Made at build time from a console font.
extern const uint8_t kSysFontSheet[48][128];

namespace {

// 128 x 48, 8 bits a pixel with its palette: index 0 black, 1 white.
Picture SysFont() {
  Picture p;
  p.width = 128;
  p.height = 48;
  p.bitsPerPixel = 8;
  p.argb.resize(128 * 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 128; ++x)
      p.argb[size_t(y) * 128 + size_t(x)] = kSysFontSheet[y][x] ? 0xFFFFFFFFu : 0xFF000000u;
  return p;
}

}  // namespace

std::optional<Picture> FindBitmapResource(const std::string& name) {
  if (strcasecmp(name.c_str(), "SYSFONT") == 0) return SysFont();
  return std::nullopt;
}

}  // namespace moDraw
