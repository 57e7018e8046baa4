#pragma once
// What the 3D rasterizer's set-up and loops share of a pixel: channels, the bound texture,
// the dither pattern of 16-bit targets. The arithmetic of each pixel is the pixel loops'
// (raster3d_run.h).
#include <cstdint>

#include "platform/display/surface.h"
#include "platform/raster3d/raster3d.h"

namespace platform::raster {

// Channel i of a colour 0xAARRGGBB: 0 alpha, 1 red, 2 green, 3 blue.
inline int Channel(uint32_t argb, int i) { return int(argb >> (24 - 8 * i) & 0xFF); }

struct Texture {
  const uint8_t* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
  PixelFormat format = PixelFormat::Argb8888;
};

inline bool Bind(const Surface* s, Texture& t) {
  if (!s || s->IsLost() || s->Width() <= 0 || s->Height() <= 0) return false;
  t.pixels = s->Lock(t.pitch);
  t.width = s->Width();
  t.height = s->Height();
  t.format = s->Format();
  return t.pixels != nullptr;
}

inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The ordered 4 x 4 dither of 16-bit targets: a threshold 0..15 for each place on the screen.
inline constexpr uint8_t kDither4x4[4][4] = {
    {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// An 8-bit channel as `bits` bits (5 or 6), dithered. The channel is first put on the scale
// of the target's levels, where the 8-bit value of level v (the bits of v repeated) becomes v
// whole: c - c / 2^bits. The place's threshold, as a fraction of one level, is added before
// the level is taken, so a colour the target shows exactly stays as it is and one between
// two levels takes the upper one at as many places of the 4 x 4 pattern as its share of the
// way there.
inline int DitherChannel(int c, int bits, int threshold) {
  return (c - (c >> bits) + (threshold >> (bits - 4))) >> (8 - bits);
}

}  // namespace platform::raster
