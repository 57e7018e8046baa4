#pragma once
// Flat quads that are axis-aligned rectangles, the screen fade among them: the pixels that the
// two triangles cover together by the fill rules are found once, so the quad is drawn without
// walking its edges row by row.
#include <cstdint>

#include "platform/raster3d/raster3d_fixed.h"

namespace platform::raster {

// Pixels left..right of rows top..bottom, all inclusive.
struct PixelBox {
  int64_t left = 0, top = 0, right = -1, bottom = -1;
};

// True when two triangles (their snapped corners, three each) are the two halves of one
// axis-aligned rectangle cut along one of its diagonals, so that each pixel inside is covered by
// exactly one of them (they traverse the cut in opposite directions, whatever their winding);
// `covered` then holds the pixels of the rectangle by the top-left rule, within `bounds` (the
// two triangles' clipped bounds together). False, with `covered` unset, for any other pair and
// for a rectangle that covers no pixel there.
bool HalvesOfRectangle(const int64_t (&x)[6], const int64_t (&y)[6], const PixelBox& bounds,
                       PixelBox& covered);

// Lets the tests hold rectangles to the row walk of their two triangles. (Asked once a quad:
// read where it is asked.)
inline bool allowFlatRectangles = true;
inline bool FlatRectanglesAllowed() { return allowFlatRectangles; }
inline void AllowFlatRectangles(bool allow) { allowFlatRectangles = allow; }

}  // namespace platform::raster
