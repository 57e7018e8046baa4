#pragma once
// SSE2 building blocks of the rasterizer's span stages: eight pixels at a time, one 16-bit
// lane each, with each colour channel in a register of its own ("planes").
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace platform::raster {

struct Planes {
  __m128i a, r, g, b;
};

inline __m128i Splat16(int v) { return _mm_set1_epi16(int16_t(v)); }

// Eight 0xAARRGGBB pixels (lo: pixels 0..3, hi: 4..7) as planes.
[[gnu::always_inline]] inline Planes ToPlanes(__m128i lo, __m128i hi) {
  __m128i t0 = _mm_unpacklo_epi8(lo, hi), t1 = _mm_unpackhi_epi8(lo, hi);
  __m128i t2 = _mm_unpacklo_epi8(t0, t1), t3 = _mm_unpackhi_epi8(t0, t1);
  __m128i bg = _mm_unpacklo_epi8(t2, t3), ra = _mm_unpackhi_epi8(t2, t3);
  __m128i zero = _mm_setzero_si128();
  return {_mm_unpackhi_epi8(ra, zero), _mm_unpacklo_epi8(ra, zero), _mm_unpackhi_epi8(bg, zero),
          _mm_unpacklo_epi8(bg, zero)};
}

// Planes of values 0..255 back to eight 0xAARRGGBB pixels.
[[gnu::always_inline]] inline void FromPlanes(const Planes& p, __m128i& lo, __m128i& hi) {
  __m128i bg = _mm_packus_epi16(p.b, p.g), ra = _mm_packus_epi16(p.r, p.a);
  __m128i bgi = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 8));
  __m128i rai = _mm_unpacklo_epi8(ra, _mm_srli_si128(ra, 8));
  lo = _mm_unpacklo_epi16(bgi, rai);
  hi = _mm_unpackhi_epi16(bgi, rai);
}

// x * y / 255 rounded as the scalar code does, for 8-bit x and y.
[[gnu::always_inline]] inline __m128i MulDiv255(__m128i x, __m128i y) {
  __m128i p = _mm_mullo_epi16(x, y);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, Splat16(1)), _mm_srli_epi16(p, 8)), 8);
}

// (x + 1 + x / 256) / 256 limited to 255, for any 16-bit x: the blend's rounding division by
// 255, where sums of 65280 and more (saturated here) are full.
[[gnu::always_inline]] inline __m128i BlendDiv255(__m128i x) {
  __m128i s = _mm_adds_epu16(_mm_adds_epu16(x, Splat16(1)), _mm_srli_epi16(x, 8));
  return _mm_srli_epi16(s, 8);
}

// (top * (256 - wy) + bottom * wy + 32768) >> 16 exactly, for top and bottom up to 65280:
// the 32-bit sum is kept as high and low halves of the 16-bit products.
[[gnu::always_inline]] inline __m128i LerpRows(__m128i top, __m128i bottom, __m128i iwy,
                                               __m128i wy) {
  __m128i lo1 = _mm_mullo_epi16(top, iwy), hi1 = _mm_mulhi_epu16(top, iwy);
  __m128i lo2 = _mm_mullo_epi16(bottom, wy), hi2 = _mm_mulhi_epu16(bottom, wy);
  __m128i lo = _mm_add_epi16(lo1, lo2);
  const __m128i sign = Splat16(-32768);
  // -1 where the low halves carried (the sum is below either part, unsigned).
  __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(lo1, sign), _mm_xor_si128(lo, sign));
  __m128i hi = _mm_sub_epi16(_mm_add_epi16(hi1, hi2), carry);
  return _mm_add_epi16(hi, _mm_srli_epi16(lo, 15));
}

// The linear filter of one channel: four taps of eight pixels with their weights.
[[gnu::always_inline]] inline __m128i Filter(__m128i c00, __m128i c10, __m128i c01, __m128i c11,
                                             __m128i iwx, __m128i wx, __m128i iwy, __m128i wy) {
  __m128i top = _mm_add_epi16(_mm_mullo_epi16(c00, iwx), _mm_mullo_epi16(c10, wx));
  __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(c01, iwx), _mm_mullo_epi16(c11, wx));
  return LerpRows(top, bottom, iwy, wy);
}

inline __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace platform::raster
