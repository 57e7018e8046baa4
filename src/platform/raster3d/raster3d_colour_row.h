#pragma once
// The colours of a shaded triangle at each pixel of a row: every channel's plane stepped
// along the row and taken to 0..255 as ChannelAt takes it, the four channels of a pixel
// together as 0xAARRGGBB, several pixels at a time.
#include <cstdint>

#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

// The colours of pixels x .. x + n - 1 of row y, from the planes of alpha, red, green, blue.
void ColourRow(const FixedPlane (&argb)[4], int64_t x, int64_t y, int n, uint32_t* out);
// The same with alpha 0, from the planes of red, green, blue (a specular colour).
void ColourRow(const FixedPlane (&rgb)[3], int64_t x, int64_t y, int n, uint32_t* out);

}  // namespace platform::raster
