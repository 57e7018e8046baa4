// The per-pixel texture positions of perspective triangles on the wide unit (four double
// lanes), run only where the processor has it: the same template as the baseline's, between
// the unit's marks.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/wide_unit.h"
#include "platform/raster3d/raster3d_perspective.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

// From here to the end mark, the loop's templates included, code is built for the wide unit. The
// standard headers stand above the mark so that their inline functions, which the linker may share
// with other files, stay baseline code.
ORV_WIDE_UNIT_BEGIN
}  // namespace platform::raster

#include "platform/raster3d/raster3d_perspective_loop.h"

namespace platform::raster {
namespace {

// Being in the unnamed namespace, this type gives the templates instantiated on it a copy private
// to this file, so no baseline caller can be linked to wide code.
struct Doubles4 {
  using V = __m256d;
  static constexpr int N = 4;
  [[gnu::always_inline]] static V Set(double d) { return _mm256_set1_pd(d); }
  [[gnu::always_inline]] static V Ramp(double first) {
    return _mm256_setr_pd(first, first + 1, first + 2, first + 3);
  }
  [[gnu::always_inline]] static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  [[gnu::always_inline]] static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  [[gnu::always_inline]] static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  [[gnu::always_inline]] static V Div(V a, V b) { return _mm256_div_pd(a, b); }
  // When either lane is NaN, this and Max return b, so the order of the arguments matters.
  [[gnu::always_inline]] static V Min(V a, V b) { return _mm256_min_pd(a, b); }
  [[gnu::always_inline]] static V Max(V a, V b) { return _mm256_max_pd(a, b); }
  [[gnu::always_inline]] static V Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  [[gnu::always_inline]] static V And(V a, V b) { return _mm256_and_pd(a, b); }
  // The mask m is the operand inverted: b is kept where m is clear.
  [[gnu::always_inline]] static V AndNot(V m, V b) { return _mm256_andnot_pd(m, b); }
  [[gnu::always_inline]] static V Ends(double a, double b) { return _mm256_setr_pd(a, b, b, b); }
  // Needs p aligned to 32 bytes, unlike the Store functions, which take any address.
  [[gnu::always_inline]] static void Put(double* p, V x) { _mm256_store_pd(p, x); }
  [[gnu::always_inline]] static __m256i Low(__m256i bits, int64_t low) {
    return _mm256_and_si256(bits, _mm256_set1_epi64x(low));
  }
  [[gnu::always_inline]] static V Floor(V x) {
    return _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  }
  // Flooring first leaves a whole number, so the addition only shifts it into the low mantissa
  // bits: x = 5.75 with magic 1.5 x 2^52 - 3 gives the bits of 1.5 x 2^52 plus 2.
  [[gnu::always_inline]] static __m256i FloorBits(V x, double magic) {
    return _mm256_castpd_si256(_mm256_add_pd(Floor(x), _mm256_set1_pd(magic)));
  }
  [[gnu::always_inline]] static V AtMost(V x, V limit) {
    return _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), x), limit, _CMP_LE_OQ);
  }
  // The blend looks only at the top bit of each 64-bit lane of m, which a comparison mask sets or
  // clears with the rest. `other` is not cut to `low`.
  [[gnu::always_inline]] static __m256i Choose(V m, __m256i bits, int64_t low, int64_t other) {
    return _mm256_castpd_si256(
        _mm256_blendv_pd(_mm256_castsi256_pd(_mm256_set1_epi64x(other)),
                         _mm256_castsi256_pd(_mm256_and_si256(bits, _mm256_set1_epi64x(low))), m));
  }
  [[gnu::always_inline]] static void Store(int64_t* p, __m256i x) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
  }
  [[gnu::always_inline]] static void Store(int32_t* p, __m256i x) {
    // The low words of the four 64-bit lanes are gathered across both 128-bit halves; the high
    // words are dropped.
    const __m256i order = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(x, order)));
  }
  static constexpr double kMagic = 0x1.8p52;
  [[gnu::always_inline]] static void StoreWhole32(int32_t* p, V x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_cvtpd_epi32(x));
  }
  // AVX2 has no conversion from double to 64-bit integers, so the difference of the bit patterns
  // serves: -3 gives the bits of kMagic less 3, and subtracting those of kMagic leaves -3. Holds
  // for whole numbers below 2^51 in size.
  [[gnu::always_inline]] static void StoreWhole(int64_t* p, V x) {
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(x, _mm256_set1_pd(kMagic)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        _mm256_sub_epi64(bits, _mm256_castpd_si256(_mm256_set1_pd(kMagic))));
  }
};

}  // namespace

// Reached only once RunWideUnit() has said yes.
void PerspectivePositionsWide(const SpanTriangle& t, int64_t x, int64_t y, int n, int64_t* u,
                              int64_t* v) {
  Positions<Doubles4>(t, x, y, n, false, u, v);
}

void PerspectiveLanePositionsWide(const SpanTriangle& t, int64_t x, int64_t y, int n, bool linear,
                                  int32_t* u, int32_t* v) {
  Positions<Doubles4>(t, x, y, n, linear, u, v);
}

ORV_WIDE_UNIT_END

}  // namespace platform::raster
