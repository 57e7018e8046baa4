#pragma once
// The rasterizer's fixed-point units and every conversion into them, in one place: snapped
// positions and whole pixels, the attributes' planes and their units, corner values, and the
// one rounding of an exact rational.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/display/surface.h"

namespace platform::raster {

// Screen positions are snapped to this many steps a pixel.
inline constexpr int64_t kSubpixels = 16;
// Vertices beyond this many pixels from the origin are clipped before they are snapped, so
// the fixed-point edge arithmetic cannot overflow.
inline constexpr double kGuardBand = double(1 << 20);
// Beyond this, clipping in double precision could no longer place the cut within a fraction
// of a pixel; a triangle with such a vertex is dropped instead.
inline constexpr double kFarLimit = 1e12;

// Fixed-point units of the planes.
inline constexpr int kDepthBits = 24;   // depth x 2^24
inline constexpr int kColourBits = 16;  // colour channels 0..255 x 2^16
inline constexpr int kTexelBits = 16;   // texels x 2^16
// Texture positions are in texels with 16 fractional bits, within +-2^46.
inline constexpr int64_t kTexelLimit = int64_t(1) << 46;
// Planes' bounds: slopes per pixel and values at the origin.
inline constexpr int64_t kSlopeLimit = int64_t(1) << 40, kValueLimit = int64_t(1) << 62;

// An attribute's plane over whole pixel coordinates, in the attribute's fixed-point unit:
// value = a00 + x * ax + y * ay, exact, so stepping along a row gives the bits of evaluating
// anywhere. (Sums in unsigned arithmetic: set-up keeps them in range, and a stray one wraps
// instead of being undefined.)
struct FixedPlane {
  int64_t a00, ax, ay;
  int64_t At(int64_t x, int64_t y) const {
    return int64_t(uint64_t(a00) + uint64_t(x) * uint64_t(ax) + uint64_t(y) * uint64_t(ay));
  }
  bool Level() const { return ax == 0 && ay == 0; }
  bool operator==(const FixedPlane&) const = default;
};

// A pixel's depth from its plane value.
inline float DepthAt(int64_t z) { return float(z) * 0x1p-24f; }
// A pixel's colour channel (0..255) from its plane value.
inline int ChannelAt(int64_t c) {
  return int(std::clamp<int64_t>((c + (int64_t(1) << 15)) >> kColourBits, 0, 255));
}

// The first whole pixel at or after a snapped position, and the last at or before it: pixel
// centres on the left and top sides of a shape belong to it (arithmetic shifts: floor).
inline int64_t CeilPixel(int64_t n) {
  static_assert(kSubpixels == 16);
  return (n + kSubpixels - 1) >> 4;
}
inline int64_t FloorPixel(int64_t n) { return n >> 4; }

inline int64_t DivFloor(int64_t n, int64_t d) {
  return n / d - ((n % d != 0) && ((n < 0) != (d < 0)));
}

// Round half away from zero of a value within +-2^52: the whole part and the remainder are
// exact. (Without branches: which way a value rounds is not predictable.)
inline int64_t RoundAway(double v) {
  const int64_t whole = int64_t(v);
  const double rest = v - double(whole);
  return whole + int64_t(rest >= 0.5) - int64_t(rest <= -0.5);
}

// A position in snapping steps, rounded half away from zero (as llround does) without the
// library call: positions lie within the guard band, so the whole part and the remainder are
// exact.
inline int64_t Snap(double p) { return RoundAway(p * kSubpixels); }

// n / d rounded to nearest, ties away from zero (d > 0, below 2^62): a function of the
// rational alone, so any fraction of the same value rounds alike.
inline __int128 RoundDiv(__int128 n, int64_t d) {
  auto round = [d](auto m) -> __int128 {
    const auto q = m / d, r = m % d;
    return 2 * (r < 0 ? -r : r) >= d ? q + (m < 0 ? -1 : 1) : q;
  };
  // Most quotients: in 64 bits, one machine division.
  constexpr __int128 kNarrow = __int128(1) << 62;
  if (n == 0) return 0;
  return n > -kNarrow && n < kNarrow ? round(int64_t(n)) : round(n);
}

inline int64_t Limit(__int128 v, int64_t bound) {
  return int64_t(v < -__int128(bound) ? -bound : v > bound ? bound : v);
}

// The plane whose value at snapped x0, y0 is a0 and which changes by gx / det, gy / det a
// snapping step, each integer rounded once.
inline FixedPlane PlaneOf(int64_t a0, int64_t x0, int64_t y0, __int128 gx, __int128 gy,
                          int64_t det) {
  return {
      Limit(RoundDiv(__int128(a0) * det - __int128(x0) * gx - __int128(y0) * gy, det), kValueLimit),
      Limit(RoundDiv(kSubpixels * gx, det), kSlopeLimit),
      Limit(RoundDiv(kSubpixels * gy, det), kSlopeLimit)};
}

// Whether one pixel covers more than one texel of affine texture positions u, v.
inline bool Minifies(const FixedPlane& u, const FixedPlane& v) {
  const __int128 texels = __int128(u.ax) * v.ay - __int128(u.ay) * v.ax;
  return (texels < 0 ? -texels : texels) > (__int128(1) << 32);
}

// Fixed-point corner values.
inline constexpr double kDepthLimit = 32768.0;
// (Not a number: a corner whose triangle is dropped.)
inline int64_t FixedDepth(double z) {
  if (std::isnan(z)) return 0;
  return RoundAway(std::clamp(z, -kDepthLimit, kDepthLimit) * double(int64_t(1) << kDepthBits));
}
inline int64_t FixedColour(float c) { return RoundAway(double(c) * double(1 << kColourBits)); }
// A whole channel 0..255 needs no rounding.
inline int64_t FixedChannel(int c) { return int64_t(c) << kColourBits; }
// A texture coordinate (0..1 across the texture) in texels of a texture `size` wide.
inline int64_t FixedTexel(double c, int size) {
  constexpr double kLimit = double(kTexelLimit);
  if (!std::isfinite(c)) return 0;
  return RoundAway(std::clamp(c * size * double(1 << kTexelBits), -kLimit, kLimit));
}

// The size of a texture as its corners' texture positions take it (any, where there is none).
inline void TexelSize(const Surface* texture, int& w, int& h) {
  if (texture && texture->Width() > 0 && texture->Height() > 0)
    w = texture->Width(), h = texture->Height();
}

}  // namespace platform::raster
