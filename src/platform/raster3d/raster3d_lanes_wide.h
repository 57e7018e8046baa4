#pragma once
// The pixel loops' registers on the wide unit (AVX2): sixteen pixels a step, the same
// operations as Lanes8 (raster3d_lanes.h). Only for the file that instantiates the loops
// between the wide unit's marks, behind the run-time check.
#include <immintrin.h>

#include <cstdint>

#include "platform/raster3d/raster3d_lanes.h"

namespace platform::raster {
namespace {

struct Lanes16 {
  using V = __m256i;
  static constexpr int N = 16;

  [[gnu::always_inline]] static V Load(const uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  [[gnu::always_inline]] static void Store(uint16_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  [[gnu::always_inline]] static V Set(int v) { return _mm256_set1_epi16(int16_t(v)); }
  [[gnu::always_inline]] static V Add(V a, V b) { return _mm256_add_epi16(a, b); }
  [[gnu::always_inline]] static V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
  [[gnu::always_inline]] static V AddSat(V a, V b) { return _mm256_adds_epu16(a, b); }
  [[gnu::always_inline]] static V Mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
  [[gnu::always_inline]] static V MulHigh(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  template <int K>
  [[gnu::always_inline]] static V Right(V a) {
    return _mm256_srli_epi16(a, K);
  }
  template <int K>
  [[gnu::always_inline]] static V Left(V a) {
    return _mm256_slli_epi16(a, K);
  }
  [[gnu::always_inline]] static V And(V a, V b) { return _mm256_and_si256(a, b); }
  [[gnu::always_inline]] static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  [[gnu::always_inline]] static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  [[gnu::always_inline]] static V Select(V m, V a, V b) { return _mm256_blendv_epi8(b, a, m); }
  [[gnu::always_inline]] static V Min(V a, V b) { return _mm256_min_epi16(a, b); }
  [[gnu::always_inline]] static V Equal(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  [[gnu::always_inline]] static V Greater(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
  [[gnu::always_inline]] static bool All(V m) { return _mm256_movemask_epi8(m) == -1; }

  [[gnu::always_inline]] static V Mask(const uint8_t* p) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_cmpeq_epi8(b, _mm_setzero_si128());
    return _mm256_xor_si256(_mm256_cvtepi8_epi16(zero), _mm256_set1_epi32(-1));
  }

  // Two halves of eight pixels each, split and joined as the baseline does, one half a lane.
  [[gnu::always_inline]] static void Split(const uint32_t* p, V& a, V& r, V& g, V& b) {
    __m128i a0, r0, g0, b0, a1, r1, g1, b1;
    Half::Split(p, a0, r0, g0, b0);
    Half::Split(p + 8, a1, r1, g1, b1);
    a = _mm256_setr_m128i(a0, a1);
    r = _mm256_setr_m128i(r0, r1);
    g = _mm256_setr_m128i(g0, g1);
    b = _mm256_setr_m128i(b0, b1);
  }
  [[gnu::always_inline]] static void Join(V a, V r, V g, V b, uint32_t* p) {
    // Packing works within each 128-bit lane: both halves at once, then stored in order.
    const __m256i bg = _mm256_packus_epi16(b, g), ra = _mm256_packus_epi16(r, a);
    const __m256i bgi = _mm256_unpacklo_epi8(bg, _mm256_srli_si256(bg, 8));
    const __m256i rai = _mm256_unpacklo_epi8(ra, _mm256_srli_si256(ra, 8));
    const __m256i lo = _mm256_unpacklo_epi16(bgi, rai), hi = _mm256_unpackhi_epi16(bgi, rai);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
  }

 private:
  using Half = Lanes8;
};

}  // namespace
}  // namespace platform::raster
