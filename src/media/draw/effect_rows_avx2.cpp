// The alpha rows 256 bits a step, for processors that have the wide integer unit: the SSE2
// rows' arithmetic lane for lane (every step stays within its 128-bit half), so the pixels are
// the same; the row's remainder is left to the SSE2 row.
#include <immintrin.h>

#include "media/draw/effect_rows.h"

namespace moDraw::effect::rows {

namespace {

// Turns AVX2 on for the marked functions alone, whatever the build's own target is. Helpers that
// pass 256-bit values carry it too, so that they can be inlined into the row loops. Calls must
// come only after HasWideUnit has returned true.
#define ORV_WIDE __attribute__((target("avx2")))

// The shift count stays in a 128-bit register because _mm256_srl_epi32 takes its one count for all
// lanes that way.
struct WidePairs {
  __m256i high, low, part;
  __m128i shift;
};

// The target factor sits in the low half, matching the (d, s) order of the unpacks. The
// multiply-add is signed, so both factors must stay below 2^15; the 12-bit split gives at most
// 4096.
ORV_WIDE inline __m256i Pair(uint32_t target, uint32_t source) {
  return _mm256_set1_epi32(int(target | source << 16));
}

// For a = 0.1f, alpha is 13421773 with shift 3, so whole is 1677721 and rest is 5; a source value
// of 200 then adds 200 x 5 >> 3 = 125 as the third term.
ORV_WIDE inline WidePairs PairsOf(const FixedAlpha& f) {
  const uint32_t whole = f.alpha >> f.shift, rest = f.alpha & ((1u << f.shift) - 1);
  return {Pair(f.inverse >> 12, whole >> 12), Pair(f.inverse & 0xFFF, whole & 0xFFF), Pair(0, rest),
          _mm_cvtsi32_si128(f.shift)};
}

template <bool Exact>
ORV_WIDE inline __m256i BlendPairs(__m256i pairs, const WidePairs& k) {
  __m256i t = _mm256_add_epi32(_mm256_slli_epi32(_mm256_madd_epi16(pairs, k.high), 12),
                               _mm256_madd_epi16(pairs, k.low));
  if constexpr (!Exact)
    t = _mm256_add_epi32(t, _mm256_srl_epi32(_mm256_madd_epi16(pairs, k.part), k.shift));
  // The shift must be logical: 255 at full alpha sums to 0xFF000000, which is negative as a signed
  // lane.
  return _mm256_srli_epi32(t, 24);
}

template <bool Exact>
ORV_WIDE inline __m256i BlendLanes(__m256i d, __m256i s, const WidePairs& k) {
  // Unpack and pack both work within 128-bit halves, so the pixels come back in their order with
  // no permute.
  return _mm256_packs_epi32(BlendPairs<Exact>(_mm256_unpacklo_epi16(d, s), k),
                            BlendPairs<Exact>(_mm256_unpackhi_epi16(d, s), k));
}

ORV_WIDE inline __m256i Keep(__m256i zero, __m256i d, __m256i result) {
  return _mm256_or_si256(_mm256_and_si256(zero, d), _mm256_andnot_si256(zero, result));
}

template <bool Exact>
ORV_WIDE int64_t Row32(const uint32_t* s, uint32_t* d, int64_t n, const WidePairs& k) {
  const __m256i channels = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i zero = _mm256_setzero_si256();
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    // All 32 mask bits set reads as -1.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(sv, zero)) == -1) continue;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i lo =
        BlendLanes<Exact>(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), k);
    const __m256i hi =
        BlendLanes<Exact>(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), k);
    const __m256i r = _mm256_and_si256(_mm256_packus_epi16(lo, hi), channels);
    // The test is on the whole pixel: 0xFF000000 is drawn as black, while 0 keeps all of the
    // target, its top byte included.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        Keep(_mm256_cmpeq_epi32(sv, zero), dv, r));
  }
  // A multiple of 8, by which AlphaRow advances both pointers before its SSE2 loop.
  return i;
}

template <bool Exact>
ORV_WIDE int64_t Row16(const uint16_t* s, uint16_t* d, int64_t n, const WidePairs& k) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i five = _mm256_set1_epi16(31), six = _mm256_set1_epi16(63);
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(sv, zero)) == -1) continue;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    // The logical shift leaves just the five red bits, so no mask is needed.
    __m256i r = BlendLanes<Exact>(_mm256_srli_epi16(dv, 11), _mm256_srli_epi16(sv, 11), k);
    __m256i g = BlendLanes<Exact>(_mm256_and_si256(_mm256_srli_epi16(dv, 5), six),
                                  _mm256_and_si256(_mm256_srli_epi16(sv, 5), six), k);
    __m256i b = BlendLanes<Exact>(_mm256_and_si256(dv, five), _mm256_and_si256(sv, five), k);
    r = _mm256_min_epi16(r, five);
    g = _mm256_min_epi16(g, six);
    b = _mm256_min_epi16(b, five);
    const __m256i p =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 11), _mm256_slli_epi16(g, 5)), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        Keep(_mm256_cmpeq_epi16(sv, zero), dv, p));
  }
  return i;
}

}  // namespace

ORV_WIDE int64_t AlphaRowWide(const uint32_t* s, uint32_t* d, int64_t n, const FixedAlpha& f) {
  const WidePairs k = PairsOf(f);
  // With shift 0 the rest is 0, so the third term is left out for the whole row.
  return f.shift == 0 ? Row32<true>(s, d, n, k) : Row32<false>(s, d, n, k);
}

ORV_WIDE int64_t AlphaRowWide(const uint16_t* s, uint16_t* d, int64_t n, const FixedAlpha& f) {
  const WidePairs k = PairsOf(f);
  return f.shift == 0 ? Row16<true>(s, d, n, k) : Row16<false>(s, d, n, k);
}

namespace {
bool allowWide = true;
}

// The processor is asked once, but allowWide is read at every call. AlphaRow keeps the answer it
// got when built, so a later AllowWideUnit affects only rows built after it.
bool HasWideUnit() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide && allowWide;
}

void AllowWideUnit(bool allow) { allowWide = allow; }

}  // namespace moDraw::effect::rows
