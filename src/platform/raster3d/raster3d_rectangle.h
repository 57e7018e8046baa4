#pragma once
// Flat quads that are axis-aligned rectangles, the screen fade among them: the pixels that the
// two triangles cover together by the fill rules are found once, so the quad is drawn without
// walking its edges row by row.
#include <algorithm>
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

// A rectangle's corners as bits: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
inline unsigned CornerBit(bool right, bool bottom) { return 1u << (int(right) + 2 * int(bottom)); }

// Whether two triangles on the corners `first` and `second` (each the bits of its three) are
// the halves of the rectangle cut along a diagonal: three different corners each, each leaving
// out the corner across the cut from the other's.
inline bool HalvesOnCorners(unsigned first, unsigned second) {
  // Three different corners: 7, 11, 13 or 14.
  if (!(0x6880u >> first & 1) || !(0x6880u >> second & 1)) return false;
  const unsigned missing = ~(first & second) & 15u;
  return missing == (1u | 8u) || missing == (2u | 4u);
}

// The pixels of the rectangle l..r, t..b (snapped) by the top-left rule, within `bounds`.
inline PixelBox CoveredPixels(int64_t l, int64_t t, int64_t r, int64_t b, const PixelBox& bounds) {
  return {std::max(CeilPixel(l), bounds.left), std::max(CeilPixel(t), bounds.top),
          std::min(CeilPixel(r) - 1, bounds.right), std::min(CeilPixel(b) - 1, bounds.bottom)};
}

// Lets the tests hold rectangles to the row walk of their two triangles. (Asked once a quad:
// read where it is asked.)
inline bool allowFlatRectangles = true;
inline bool FlatRectanglesAllowed() { return allowFlatRectangles; }
inline void AllowFlatRectangles(bool allow) { allowFlatRectangles = allow; }

}  // namespace platform::raster
