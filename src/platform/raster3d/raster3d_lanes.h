#pragma once
// The pixel loops' registers on the baseline unit (SSE2): eight pixels a step, one 16-bit
// lane each, every colour channel in a register of its own. The loops are templates over this
// set of operations; raster3d_lanes_wide.h gives the same set sixteen pixels wide.
#include <emmintrin.h>

#include <cstdint>

namespace platform::raster {
namespace {

struct Lanes8 {
  using V = __m128i;
  static constexpr int N = 8;

  [[gnu::always_inline]] static V Load(const uint16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  [[gnu::always_inline]] static void Store(uint16_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
  [[gnu::always_inline]] static V Set(int v) { return _mm_set1_epi16(int16_t(v)); }
  [[gnu::always_inline]] static V Add(V a, V b) { return _mm_add_epi16(a, b); }
  [[gnu::always_inline]] static V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
  [[gnu::always_inline]] static V AddSat(V a, V b) { return _mm_adds_epu16(a, b); }
  [[gnu::always_inline]] static V Mul(V a, V b) { return _mm_mullo_epi16(a, b); }
  [[gnu::always_inline]] static V MulHigh(V a, V b) { return _mm_mulhi_epu16(a, b); }
  template <int K>
  [[gnu::always_inline]] static V Right(V a) {
    return _mm_srli_epi16(a, K);
  }
  template <int K>
  [[gnu::always_inline]] static V Left(V a) {
    return _mm_slli_epi16(a, K);
  }
  [[gnu::always_inline]] static V And(V a, V b) { return _mm_and_si128(a, b); }
  [[gnu::always_inline]] static V Or(V a, V b) { return _mm_or_si128(a, b); }
  [[gnu::always_inline]] static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
  // m ? a : b, m all ones or zero a lane.
  [[gnu::always_inline]] static V Select(V m, V a, V b) {
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
  }
  [[gnu::always_inline]] static V Min(V a, V b) { return _mm_min_epi16(a, b); }
  [[gnu::always_inline]] static V Equal(V a, V b) { return _mm_cmpeq_epi16(a, b); }
  [[gnu::always_inline]] static V Greater(V a, V b) { return _mm_cmpgt_epi16(a, b); }
  [[gnu::always_inline]] static bool All(V m) { return _mm_movemask_epi8(m) == 0xFFFF; }

  // N bytes, nonzero ones as all-ones lanes.
  [[gnu::always_inline]] static V Mask(const uint8_t* p) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_cmpeq_epi8(b, _mm_setzero_si128());
    return _mm_xor_si128(_mm_unpacklo_epi8(zero, zero), _mm_set1_epi32(-1));
  }

  // N 0xAARRGGBB pixels as a, r, g, b planes of 0..255, and back.
  [[gnu::always_inline]] static void Split(const uint32_t* p, V& a, V& r, V& g, V& b) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    const __m128i t0 = _mm_unpacklo_epi8(lo, hi), t1 = _mm_unpackhi_epi8(lo, hi);
    const __m128i t2 = _mm_unpacklo_epi8(t0, t1), t3 = _mm_unpackhi_epi8(t0, t1);
    const __m128i bg = _mm_unpacklo_epi8(t2, t3), ra = _mm_unpackhi_epi8(t2, t3);
    const __m128i zero = _mm_setzero_si128();
    a = _mm_unpackhi_epi8(ra, zero);
    r = _mm_unpacklo_epi8(ra, zero);
    g = _mm_unpackhi_epi8(bg, zero);
    b = _mm_unpacklo_epi8(bg, zero);
  }
  [[gnu::always_inline]] static void Join(V a, V r, V g, V b, uint32_t* p) {
    const __m128i bg = _mm_packus_epi16(b, g), ra = _mm_packus_epi16(r, a);
    const __m128i bgi = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 8));
    const __m128i rai = _mm_unpacklo_epi8(ra, _mm_srli_si128(ra, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi16(bgi, rai));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), _mm_unpackhi_epi16(bgi, rai));
  }
};

}  // namespace
}  // namespace platform::raster
