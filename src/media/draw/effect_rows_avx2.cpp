// The 32-bit alpha row with eight pixels a step, for processors that have the 256-bit integer
// unit; the same arithmetic as the SSE2 row, lane for lane (each step works within the two
// 128-bit halves), so the pixels are the same.
#include <immintrin.h>

#include "media/draw/effect_rows.h"

namespace moDraw::effect::rows {

namespace {

#define ORV_WIDE __attribute__((target("avx2")))

ORV_WIDE inline __m256i Pair(uint32_t target, uint32_t source) {
  return _mm256_set1_epi32(int(target | source << 16));
}

// Four channel results (as 32-bit lanes in each half) from (target, source) pairs.
ORV_WIDE inline __m256i Channel8(__m256i pairs, __m256i high, __m256i low, __m256i part,
                                 __m128i shift, bool exactShift) {
  __m256i t = _mm256_add_epi32(_mm256_slli_epi32(_mm256_madd_epi16(pairs, high), 12),
                               _mm256_madd_epi16(pairs, low));
  if (!exactShift) t = _mm256_add_epi32(t, _mm256_srl_epi32(_mm256_madd_epi16(pairs, part), shift));
  return _mm256_srli_epi32(t, 24);
}

}  // namespace

ORV_WIDE int64_t AlphaRow32Wide(const uint32_t* s, uint32_t* d, int64_t n, const FixedAlpha& f) {
  const uint32_t whole = f.alpha >> f.shift, rest = f.alpha & ((1u << f.shift) - 1);
  const __m256i high = Pair(f.inverse >> 12, whole >> 12);
  const __m256i low = Pair(f.inverse & 0xFFF, whole & 0xFFF);
  const __m256i part = Pair(0, rest);
  const __m128i shift = _mm_cvtsi32_si128(f.shift);
  const __m256i channels = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i zero = _mm256_setzero_si256();
  const bool exactShift = f.shift == 0;
  auto channel8 = [&](__m256i pairs)
                      ORV_WIDE { return Channel8(pairs, high, low, part, shift, exactShift); };
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i a = _mm256_unpacklo_epi8(dv, sv), b = _mm256_unpackhi_epi8(dv, sv);
    const __m256i lo = _mm256_packs_epi32(channel8(_mm256_unpacklo_epi8(a, zero)),
                                          channel8(_mm256_unpackhi_epi8(a, zero)));
    const __m256i hi = _mm256_packs_epi32(channel8(_mm256_unpacklo_epi8(b, zero)),
                                          channel8(_mm256_unpackhi_epi8(b, zero)));
    const __m256i r = _mm256_and_si256(_mm256_packus_epi16(lo, hi), channels);
    const __m256i keep = _mm256_cmpeq_epi32(sv, zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_or_si256(_mm256_and_si256(keep, dv), _mm256_andnot_si256(keep, r)));
  }
  return i;
}

bool HasWideUnit() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

}  // namespace moDraw::effect::rows
