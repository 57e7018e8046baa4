// The per-pixel texture positions of perspective triangles on the baseline unit (two double
// lanes), and the choice of unit.
#include "platform/raster3d/raster3d_perspective.h"

#include <emmintrin.h>

#include "platform/raster3d/raster3d_run.h"
#define ORV_LANE(op) _mm_##op
#define ORV_LANE_SI(op) _mm_##op##_si128
#include "platform/raster3d/raster3d_perspective_loop.h"

namespace platform::raster {

// The same positions on the wide unit (raster3d_perspective_wide.cpp).
void PerspectivePositionsWide(const SpanTriangle& t, int64_t x, int64_t y, int n, int64_t* u,
                              int64_t* v);
void PerspectiveLanePositionsWide(const SpanTriangle& t, int64_t x, int64_t y, int n, bool linear,
                                  int32_t* u, int32_t* v);

namespace {

// The baseline's own operations on its two double lanes (the rest in Doubles).
struct Doubles2 {
  using V = __m128d;
  using I = __m128i;
  static constexpr int N = 2;
  [[gnu::always_inline]] static V Ramp(double first) { return _mm_setr_pd(first, first + 1); }
  // All ones where a < b (never for NaN).
  [[gnu::always_inline]] static V Less(V a, V b) { return _mm_cmplt_pd(a, b); }
  // a, b, b, ...
  [[gnu::always_inline]] static V Ends(double a, double b) { return _mm_setr_pd(a, b); }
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
  // All ones where |x| <= limit (never for NaN).
  [[gnu::always_inline]] static V AtMost(V x, V limit) {
    return _mm_cmple_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), x), limit);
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
  // Whole numbers in 0 .. 2^31 - 1 as 32-bit lanes.
  [[gnu::always_inline]] static void StoreWhole32(int32_t* p, V x) {
    _mm_storel_epi64(reinterpret_cast<I*>(p), _mm_cvtpd_epi32(x));
  }
};

}  // namespace

void PerspectivePositions(const SpanTriangle& t, int64_t x, int64_t y, int n, int64_t* u,
                          int64_t* v) {
  if (RunWideUnit()) return PerspectivePositionsWide(t, x, y, n, u, v);
  Positions<Doubles2>(t, x, y, n, false, u, v);
}

void PerspectiveLanePositions(const SpanTriangle& t, int64_t x, int64_t y, int n, bool linear,
                              int32_t* u, int32_t* v) {
  if (RunWideUnit()) return PerspectiveLanePositionsWide(t, x, y, n, linear, u, v);
  Positions<Doubles2>(t, x, y, n, linear, u, v);
}

}  // namespace platform::raster
