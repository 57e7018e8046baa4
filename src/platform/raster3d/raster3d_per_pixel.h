#pragma once
// The values a row's pixels take one by one from their triangle's planes, mostly several pixels
// at a time on each unit, every lane doing the same operations in the same order as a pixel
// alone would (each exactly rounded, none fused), so the same bits on every unit:
// - the texture positions of a perspective triangle: at each pixel q = base + dx x + dy y (and
//   u q, v q likewise, double planes evaluated in that order), u = u q / q, v = v q / q, and
//   the position floor(u x size x 2^16) limited to the texel positions' range; 0, 0 where q
//   is not positive or any of them is not finite;
// - the colours of a shaded triangle: every channel's plane stepped along the row and taken to
//   0..255 as ChannelAt takes it, the four channels of a pixel together as 0xAARRGGBB.
#include <cstdint>

#include "platform/raster3d/raster3d_fixed.h"

namespace platform::raster {

struct SpanTriangle;

// The positions of pixels x .. x + n - 1 of row y into u[0 .. n - 1] and v[0 .. n - 1], each
// taken mod the texture's size x 2^16 (0 .. size x 2^16 - 1): the same texel and weights as the
// position itself. One pixel at a time: only textures too large for the lanes take this form.
void PerspectivePositions(const SpanTriangle& t, int64_t x, int64_t y, int n, int64_t* u,
                          int64_t* v);

// Textures up to this many texels each way also take their positions as the loops' 32-bit
// lanes read them.
inline constexpr int kLanePositionSize = 1 << 14;
// The same positions as 32-bit lanes: each taken less half a texel where `linear` (before
// the modulus), then mod the texture's size x 2^16. Entries n .. the next multiple of
// kLanePositionGroup - 1 repeat the last pixel's, for the lanes past the row.
inline constexpr int kLanePositionGroup = 16;
void PerspectiveLanePositions(const SpanTriangle& t, int64_t x, int64_t y, int n, bool linear,
                              int32_t* u, int32_t* v);

// The colours of pixels x .. x + n - 1 of row y, from the planes of alpha, red, green, blue.
void ColourRow(const FixedPlane (&argb)[4], int64_t x, int64_t y, int n, uint32_t* out);
// The same with alpha 0, from the planes of red, green, blue (a specular colour).
void ColourRow(const FixedPlane (&rgb)[3], int64_t x, int64_t y, int n, uint32_t* out);

}  // namespace platform::raster
