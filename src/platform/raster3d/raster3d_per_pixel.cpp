// The per-pixel values of a row on each unit, and the choice of unit: the same loops for each,
// the wide unit's compiled between its marks and run only where the processor has it. A
// channel's plane values along a row lie on a line; where the whole row's lie within +-2^29
// (every colour a triangle's corners give, and well beyond), they step exactly in 32-bit lanes.
// Rows whose planes reach farther take the channels one pixel at a time in 64 bits.
#include "platform/raster3d/raster3d_per_pixel.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/wide_unit.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_run.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {
namespace {

// 1.5 x 2^52: added to a double below 2^51 in magnitude, it rounds it to a whole number (the
// unit's default rounding, to nearest), the sum's low bits counting by ones.
inline constexpr double kRoundMagic = 0x1.8p52;

// The channels' plane values at a row's first pixel and their steps, every value of the row
// within 32 bits.
struct RowStart {
  int32_t v0[4], ax[4];
};

// What the first pixel's lanes add to its column.
alignas(32) inline constexpr double kRamp[4] = {0, 1, 2, 3};

namespace baseline {

using V = __m128d;
using I = __m128i;

// The baseline's own operations on its lanes, two doubles or four 32-bit words (the rest in
// the loops).
struct U {
  static constexpr int N = 2;
  // floor(x) for |x| < 2^51: rounded by kRoundMagic, taken back exactly; one less where that
  // went up.
  [[gnu::always_inline]] static V Floor(V x) {
    const V magic = _mm_set1_pd(kRoundMagic);
    const V r = _mm_sub_pd(_mm_add_pd(x, magic), magic);
    return _mm_sub_pd(r, _mm_and_pd(_mm_cmpgt_pd(r, x), _mm_set1_pd(1.0)));
  }
  // floor(x) - k for |x| < 2^50 (k a whole number below 2^50) as the bits of that plus
  // 1.5 x 2^52 (`magic` 1.5 x 2^52 - k): the rounded sum, less one (all ones added) where it
  // went up.
  [[gnu::always_inline]] static I FloorBits(V x, double magic) {
    const V m = _mm_set1_pd(magic);
    const V r = _mm_add_pd(x, m);
    const V up = _mm_cmpgt_pd(_mm_sub_pd(r, m), x);
    return _mm_add_epi64(_mm_castpd_si128(r), _mm_castpd_si128(up));
  }
  // The bits in `low` of m ? bits : other.
  [[gnu::always_inline]] static I Choose(V m, I bits, int64_t low, int64_t other) {
    const I k = _mm_castpd_si128(m);
    return _mm_or_si128(_mm_and_si128(k, _mm_and_si128(bits, _mm_set1_epi64x(low))),
                        _mm_andnot_si128(k, _mm_set1_epi64x(other)));
  }
  // Values below 2^31 as 32-bit lanes.
  [[gnu::always_inline]] static void Store(int32_t* p, I x) {
    _mm_storel_epi64(reinterpret_cast<I*>(p), _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  // a, a + d, a + 2 d, ... in 32-bit lanes.
  [[gnu::always_inline]] static I Steps(int32_t a, int32_t d) {
    return _mm_setr_epi32(a, a + d, a + 2 * d, a + 3 * d);
  }
};

#define ORV_LANE(op) _mm_##op
#define ORV_LANE_SI(op) _mm_##op##_si128
#include "platform/raster3d/raster3d_per_pixel_loop.h"
#undef ORV_LANE
#undef ORV_LANE_SI

}  // namespace baseline

ORV_WIDE_UNIT_BEGIN
namespace wide {

using V = __m256d;
using I = __m256i;

// The wide unit's own operations on its lanes, four doubles or eight 32-bit words, as the
// baseline's.
struct U {
  static constexpr int N = 4;
  [[gnu::always_inline]] static V Floor(V x) {
    return _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  }
  [[gnu::always_inline]] static I FloorBits(V x, double magic) {
    return _mm256_castpd_si256(_mm256_add_pd(Floor(x), _mm256_set1_pd(magic)));
  }
  [[gnu::always_inline]] static I Choose(V m, I bits, int64_t low, int64_t other) {
    return _mm256_castpd_si256(
        _mm256_blendv_pd(_mm256_castsi256_pd(_mm256_set1_epi64x(other)),
                         _mm256_castsi256_pd(_mm256_and_si256(bits, _mm256_set1_epi64x(low))), m));
  }
  [[gnu::always_inline]] static void Store(int32_t* p, I x) {
    const I order = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(x, order)));
  }
  [[gnu::always_inline]] static I Steps(int32_t a, int32_t d) {
    return _mm256_add_epi32(
        _mm256_set1_epi32(a),
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(d)));
  }
};

#define ORV_LANE(op) _mm256_##op
#define ORV_LANE_SI(op) _mm256_##op##_si256
#include "platform/raster3d/raster3d_per_pixel_loop.h"
#undef ORV_LANE
#undef ORV_LANE_SI

}  // namespace wide
ORV_WIDE_UNIT_END

constexpr int64_t kNear = int64_t(1) << 29;

// False where the row's values of a plane, from v0 on by ax a pixel over n pixels, reach
// beyond +-2^29, or eight steps of ax beyond 32 bits.
bool StartOf(const FixedPlane (&p)[4], int64_t x, int64_t y, int n, RowStart& s) {
  auto within = [](int64_t v, int64_t limit) { return v >= -limit && v <= limit; };
  for (int k = 0; k < 4; ++k) {
    const int64_t v0 = p[k].At(x, y), ax = p[k].ax;
    if (!within(v0, kNear) || !within(ax, kNear >> 3) || !within(v0 + ax * int64_t(n - 1), kNear))
      return false;
    s.v0[k] = int32_t(v0), s.ax[k] = int32_t(ax);
  }
  return true;
}

void ColourRowOneByOne(const FixedPlane (&p)[4], int64_t x, int64_t y, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    uint32_t c = 0;
    for (int k = 0; k < 4; ++k) c = c << 8 | uint32_t(ChannelAt(p[k].At(x + i, y)));
    out[i] = c;
  }
}

}  // namespace

void PerspectivePositions(const SpanTriangle& t, int64_t x, int64_t y, int n, int64_t* u,
                          int64_t* v) {
  const double py = double(y), limit = double(kTexelLimit);
  auto position = [&](double f, bool valid, int size) {
    const int64_t m = int64_t(size) << 16;
    const double s = std::clamp(f * size * 65536.0, -limit, limit);
    const int64_t r = valid ? int64_t(std::floor(s)) % m : 0;
    return r < 0 ? r + m : r;
  };
  for (int i = 0; i < n; ++i) {
    const double px = double(x + i), q = t.q.At(px, py);
    const double fu = t.uq.At(px, py) / q, fv = t.vq.At(px, py) / q;
    const bool valid = q > 0 && std::isfinite(fu) && std::isfinite(fv);
    u[i] = position(fu, valid, t.texture.width);
    v[i] = position(fv, valid, t.texture.height);
  }
}

void PerspectiveLanePositions(const SpanTriangle& t, int64_t x, int64_t y, int n, bool linear,
                              int32_t* u, int32_t* v) {
  if (RunWideUnit()) return wide::Positions(t, x, y, n, linear, u, v);
  baseline::Positions(t, x, y, n, linear, u, v);
}

void ColourRow(const FixedPlane (&argb)[4], int64_t x, int64_t y, int n, uint32_t* out) {
  if (n <= 0) return;
  RowStart s;
  if (!StartOf(argb, x, y, n, s)) return ColourRowOneByOne(argb, x, y, n, out);
  (RunWideUnit() ? wide::Colours : baseline::Colours)(s, n, out);
}

void ColourRow(const FixedPlane (&rgb)[3], int64_t x, int64_t y, int n, uint32_t* out) {
  const FixedPlane argb[4] = {{0, 0, 0}, rgb[0], rgb[1], rgb[2]};
  ColourRow(argb, x, y, n, out);
}

}  // namespace platform::raster
