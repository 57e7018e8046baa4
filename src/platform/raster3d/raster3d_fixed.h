#pragma once
// The set-up's fixed-point conversions, shared by the general triangle set-up and the upright
// rectangle's: snapped positions, corner values in the planes' units, and the one rounding of
// an exact rational.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_rectangle.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

// Vertices beyond this many pixels from the origin are clipped before they are snapped, so
// the fixed-point edge arithmetic cannot overflow.
inline constexpr double kGuardBand = double(1 << 20);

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

// The same of a float position inside the guard band, in fewer steps: its 24 significant bits
// times 16 plus a half is exact in double (or, below 2^-30, can reach no whole number), so
// truncating the sum rounds half away from zero.
inline int64_t SnapFloat(float p) {
  const double v = double(p) * double(kSubpixels);
  return int64_t(v + std::copysign(0.5, v));
}

// n / d rounded to nearest, ties away from zero (d > 0, below 2^62): a function of the
// rational alone, so any fraction of the same value rounds alike.
inline __int128 RoundDiv(__int128 n, int64_t d) {
  constexpr __int128 kNarrow = __int128(1) << 62;
  if (n == 0) return 0;
  if (n > -kNarrow && n < kNarrow) {
    // Most quotients: in 64 bits, one machine division.
    const int64_t n64 = int64_t(n);
    int64_t q = n64 / d;
    const int64_t r = n64 % d;
    if (2 * (r < 0 ? -r : r) >= d) q += n64 < 0 ? -1 : 1;
    return q;
  }
  __int128 q = n / d;
  const __int128 r = n % d;
  if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
  return q;
}

inline int64_t Limit(__int128 v, int64_t bound) {
  return int64_t(v < -__int128(bound) ? -bound : v > bound ? bound : v);
}

// Planes' bounds: slopes per pixel and values at the origin.
inline constexpr int64_t kSlopeLimit = int64_t(1) << 40, kValueLimit = int64_t(1) << 62;

// Fixed-point corner values.
inline constexpr double kDepthLimit = 32768.0;
// (Not a number: a corner whose triangle is dropped.)
inline int64_t FixedDepth(double z) {
  if (std::isnan(z)) return 0;
  return RoundAway(std::clamp(z, -kDepthLimit, kDepthLimit) * double(int64_t(1) << kDepthBits));
}
inline int64_t FixedColour(float c) { return RoundAway(double(c) * double(1 << kColourBits)); }
// A texture coordinate (0..1 across the texture) in texels of a texture `size` wide.
inline int64_t FixedTexel(double c, int size) {
  constexpr double kLimit = double(kTexelLimit);
  if (!std::isfinite(c)) return 0;
  return RoundAway(std::clamp(c * size * 65536.0, -kLimit, kLimit));
}

// The size of a texture as its corners' texture positions take it (any, where there is none).
inline void TexelSize(const Surface* texture, int& w, int& h) {
  if (texture && texture->Width() > 0 && texture->Height() > 0)
    w = texture->Width(), h = texture->Height();
}

}  // namespace platform::raster
