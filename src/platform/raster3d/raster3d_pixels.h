#pragma once
// Pixel arithmetic shared by the 3D rasterizer's loops: texel reads, texture addressing and
// the blend of one pixel with the target, one pixel at a time. The span loops compute the
// same values many pixels at a time and must agree with these exactly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/display/surface.h"
#include "platform/raster3d/raster3d.h"

namespace platform::raster {

struct Argb {
  int a, r, g, b;
};

inline Argb Unpack(uint32_t c) {
  return {int(c >> 24), int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
}

inline int Expand4(uint32_t v) { return int(v * 17); }
inline int Expand5(uint32_t v) { return int(v << 3 | v >> 2); }
inline int Expand6(uint32_t v) { return int(v << 2 | v >> 4); }

// A texel as 8-bit channels; formats without alpha read opaque.
[[gnu::always_inline]] inline Argb Texel(const uint8_t* row, int x, PixelFormat f) {
  switch (f) {
    case PixelFormat::Rgb565: {
      uint16_t p;
      std::memcpy(&p, row + x * 2, 2);
      return {255, Expand5(p >> 11), Expand6(p >> 5 & 63), Expand5(p & 31)};
    }
    case PixelFormat::Argb4444: {
      uint16_t p;
      std::memcpy(&p, row + x * 2, 2);
      return {Expand4(p >> 12), Expand4(p >> 8 & 15), Expand4(p >> 4 & 15), Expand4(p & 15)};
    }
    case PixelFormat::Argb1555: {
      uint16_t p;
      std::memcpy(&p, row + x * 2, 2);
      return {p & 0x8000 ? 255 : 0, Expand5(p >> 10 & 31), Expand5(p >> 5 & 31), Expand5(p & 31)};
    }
    case PixelFormat::Xrgb8888: {
      uint32_t p;
      std::memcpy(&p, row + x * 4, 4);
      Argb c = Unpack(p);
      c.a = 255;
      return c;
    }
    case PixelFormat::Argb8888: {
      uint32_t p;
      std::memcpy(&p, row + x * 4, 4);
      return Unpack(p);
    }
  }
  return {255, 255, 255, 255};
}

// A whole texel coordinate wrapped into 0..size-1 (texels repeat both ways).
[[gnu::always_inline]] inline int WrapIndex(int64_t i, int size) {
  if (uint64_t(i) < uint64_t(size)) return int(i);
  i %= size;
  return int(i < 0 ? i + size : i);
}

// Texture positions are in texels with 16 fractional bits, within +-2^46.
inline constexpr int64_t kTexelLimit = int64_t(1) << 46;

// Where a pixel's linear filter reads, at the position U, V: the texel column x0 (and x1
// after it, wrapped) that the position less half a texel lies in and the weight (0..255) of
// x1, the rows and the lower row's weight likewise.
struct Bilinear {
  int x0, x1, y0, y1, wx, wy;
};

[[gnu::always_inline]] inline void BilinearAxis(int64_t t, int size, int& i0, int& i1, int& w) {
  const int64_t at = t - (int64_t(1) << 15);
  i0 = WrapIndex(at >> 16, size);
  i1 = i0 + 1 == size ? 0 : i0 + 1;
  w = int(at >> 8 & 255);
}

[[gnu::always_inline]] inline Bilinear BilinearTaps(int64_t u, int64_t v, int width, int height) {
  Bilinear b;
  BilinearAxis(u, width, b.x0, b.x1, b.wx);
  BilinearAxis(v, height, b.y0, b.y1, b.wy);
  return b;
}

struct Texture {
  const uint8_t* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
  PixelFormat format = PixelFormat::Argb8888;
  const Surface* surface = nullptr;  // the pixels' own, where they have one

  const uint8_t* Row(int y) const { return pixels + ptrdiff_t(y) * pitch; }
  Argb At(int x, int y) const { return Texel(Row(y), x, format); }

  // The texel (point) or the four around it weighted (linear) at the position U, V.
  Argb Sample(int64_t u, int64_t v, TextureFilter filter) const {
    if (filter == TextureFilter::Point)
      return At(WrapIndex(u >> 16, width), WrapIndex(v >> 16, height));
    Bilinear t = BilinearTaps(u, v, width, height);
    Argb p00 = At(t.x0, t.y0), p10 = At(t.x1, t.y0), p01 = At(t.x0, t.y1), p11 = At(t.x1, t.y1);
    auto mix = [&](int c00, int c10, int c01, int c11) {
      int top = c00 * (256 - t.wx) + c10 * t.wx, bottom = c01 * (256 - t.wx) + c11 * t.wx;
      return (top * (256 - t.wy) + bottom * t.wy + 32768) >> 16;
    };
    return {mix(p00.a, p10.a, p01.a, p11.a), mix(p00.r, p10.r, p01.r, p11.r),
            mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b)};
  }
};

inline bool Bind(const Surface* s, Texture& t) {
  if (!s || s->IsLost() || s->Width() <= 0 || s->Height() <= 0) return false;
  t.pixels = s->Lock(t.pitch);
  t.width = s->Width();
  t.height = s->Height();
  t.format = s->Format();
  t.surface = s;
  return t.pixels != nullptr;
}

inline int Factor(BlendFactor f, int srcAlpha, int dstChannel) {
  switch (f) {
    case BlendFactor::Zero:
      return 0;
    case BlendFactor::One:
      return 255;
    case BlendFactor::SrcAlpha:
      return srcAlpha;
    case BlendFactor::InvSrcAlpha:
      return 255 - srcAlpha;
    case BlendFactor::DestColor:
      return dstChannel;
    case BlendFactor::InvDestColor:
      return 255 - dstChannel;
  }
  return 0;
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

// The target's pixel at a place, read and written as 8-bit channels.
inline Argb ReadTarget(const uint8_t* p, int bytes) {
  if (bytes == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return {255, Expand5(v >> 11), Expand6(v >> 5 & 63), Expand5(v & 31)};
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return Unpack(v);
}

// Targets without alpha get 0 in their unused byte, as their fills do. `dither` is the
// place's threshold on a dithered 16-bit target, -1 for none.
inline void WriteTarget(uint8_t* p, int bytes, bool hasAlpha, const Argb& c, int dither = -1) {
  if (bytes == 2) {
    uint16_t v = dither < 0
                     ? uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3))
                     : uint16_t(DitherChannel(c.r, 5, dither) << 11 |
                                DitherChannel(c.g, 6, dither) << 5 | DitherChannel(c.b, 5, dither));
    std::memcpy(p, &v, 2);
    return;
  }
  uint32_t v =
      uint32_t(hasAlpha ? c.a : 0) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
  std::memcpy(p, &v, 4);
}

}  // namespace platform::raster
