// The per-pixel values of a row on the wide unit, run only where the processor has it: the same
// templates as the baseline's, between the unit's marks.
#include <immintrin.h>

// (What the loop includes, included before the unit's marks: compiled for the baseline.)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/wide_unit.h"
#include "platform/raster3d/raster3d_per_pixel.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

ORV_WIDE_UNIT_BEGIN
}  // namespace platform::raster

#define ORV_LANE(op) _mm256_##op
#define ORV_LANE_SI(op) _mm256_##op##_si256
#include "platform/raster3d/raster3d_per_pixel_loop.h"

namespace platform::raster {
namespace {

// The wide unit's own operations on its lanes, four doubles or eight 32-bit words, as Unit2's.
struct Unit4 {
  using V = __m256d;
  using I = __m256i;
  static constexpr int N = 4;
  [[gnu::always_inline]] static V Ramp(double first) {
    return _mm256_setr_pd(first, first + 1, first + 2, first + 3);
  }
  [[gnu::always_inline]] static V Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  [[gnu::always_inline]] static V Ends(double a, double b) { return _mm256_setr_pd(a, b, b, b); }
  [[gnu::always_inline]] static V Floor(V x) {
    return _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  }
  [[gnu::always_inline]] static I FloorBits(V x, double magic) {
    return _mm256_castpd_si256(_mm256_add_pd(Floor(x), _mm256_set1_pd(magic)));
  }
  [[gnu::always_inline]] static V AtMost(V x, V limit) {
    return _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), x), limit, _CMP_LE_OQ);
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
  [[gnu::always_inline]] static void StoreWhole32(int32_t* p, V x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_cvtpd_epi32(x));
  }
  [[gnu::always_inline]] static I Steps(int32_t a, int32_t d) {
    return _mm256_add_epi32(
        _mm256_set1_epi32(a),
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(d)));
  }
};

}  // namespace

void PerspectivePositionsWide(const SpanTriangle& t, int64_t x, int64_t y, int n, int64_t* u,
                              int64_t* v) {
  Positions<Unit4>(t, x, y, n, false, u, v);
}

void PerspectiveLanePositionsWide(const SpanTriangle& t, int64_t x, int64_t y, int n, bool linear,
                                  int32_t* u, int32_t* v) {
  Positions<Unit4>(t, x, y, n, linear, u, v);
}

void ColourRowWide(const RowStart& s, int n, uint32_t* out) { Colours<Unit4>(s, n, out); }

ORV_WIDE_UNIT_END

}  // namespace platform::raster
