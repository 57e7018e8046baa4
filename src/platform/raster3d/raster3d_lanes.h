#pragma once
// The pixel loops' registers on the baseline unit (SSE2): eight pixels a step, one 16-bit
// lane each, every colour channel in a register of its own. The loops are templates over this
// set of operations; raster3d_lanes_wide.h gives the same set sixteen pixels wide, and
// raster3d_lanes_shared.h the part that reads the same on both.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace platform::raster {
namespace {

struct Lanes8 {
  using V = __m128i;
  static constexpr int N = 8;
#define ORV_LANE(op) _mm_##op
#define ORV_LANE_SI(op) _mm_##op##_si128
#include "platform/raster3d/raster3d_lanes_shared.h"

  // m ? a : b, m all ones or zero a lane.
  [[gnu::always_inline]] static V Select(V m, V a, V b) {
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
  }
  // N bytes, nonzero ones as all-ones lanes.
  [[gnu::always_inline]] static V Mask(const uint8_t* p) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_cmpeq_epi8(b, _mm_setzero_si128());
    return _mm_xor_si128(_mm_unpacklo_epi8(zero, zero), _mm_set1_epi32(-1));
  }

  [[gnu::always_inline]] static bool Any32(Q m) {
    return _mm_movemask_epi8(_mm_or_si128(m.lo, m.hi)) != 0;
  }
  // a x b for a, b and the product below 2^31.
  [[gnu::always_inline]] static Q Mul32(Q a, int b) {
    const __m128i m = _mm_set1_epi32(b);
    auto mul = [m](__m128i x) {
      const __m128i even = _mm_mul_epu32(x, m), odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), m);
      return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    };
    return {mul(a.lo), mul(a.hi)};
  }
  // Values 0..32767 as 16-bit lanes.
  [[gnu::always_inline]] static V Narrow(Q q) { return _mm_packs_epi32(q.lo, q.hi); }

  // Raw: the eight pixels as they are in memory, 0..3 and 4..7.
  [[gnu::always_inline]] static Raw LoadRaw(const void* p) {
    const auto* v = static_cast<const __m128i*>(p);
    return {_mm_loadu_si128(v), _mm_loadu_si128(v + 1)};
  }
  [[gnu::always_inline]] static void StoreRaw(void* p, const Raw& r) {
    auto* v = static_cast<__m128i*>(p);
    _mm_storeu_si128(v, r.lo);
    _mm_storeu_si128(v + 1, r.hi);
  }
  // The T at p (any alignment).
  template <class T>
  [[gnu::always_inline]] static T At(const uint8_t* p) {
    T v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static int Word(const uint8_t* p) { return At<int>(p); }
  [[gnu::always_inline]] static short Short(const uint8_t* p) { return At<short>(p); }
  [[gnu::always_inline]] static long long Double(const uint8_t* p) { return At<long long>(p); }
  // The 32-bit texels at N byte offsets from base.
  [[gnu::always_inline]] static Raw Gather(const uint8_t* b, const int32_t* o) {
    return {_mm_setr_epi32(Word(b + o[0]), Word(b + o[1]), Word(b + o[2]), Word(b + o[3])),
            _mm_setr_epi32(Word(b + o[4]), Word(b + o[5]), Word(b + o[6]), Word(b + o[7]))};
  }
  static void PlainOrder(int32_t*) {}  // (the gathers give the pixels as they lie already)
  // The pairs of 32-bit texels side by side at N byte offsets: the left ones and the right.
  [[gnu::always_inline]] static void GatherPairs(const uint8_t* b, const int32_t* o, Raw& left,
                                                 Raw& right) {
    for (int h = 0; h < 2; ++h) {
      const int* at = o + 4 * h;
      const __m128 p01 = _mm_castsi128_ps(_mm_set_epi64x(Double(b + at[1]), Double(b + at[0])));
      const __m128 p23 = _mm_castsi128_ps(_mm_set_epi64x(Double(b + at[3]), Double(b + at[2])));
      (h ? left.hi : left.lo) = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
      (h ? right.hi : right.lo) =
          _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
    }
  }
  // (The wide unit's spread of texels within a window; the baseline has no lane-wise permute.)
  struct Window {};
  [[gnu::always_inline]] static bool WindowOf(const int32_t*, int, Window&) { return false; }
  static void WindowTexels(const uint8_t*, const Window&, Raw&, Raw&, bool = false) {}
  // The 16-bit texels at N byte offsets from base.
  [[gnu::always_inline]] static V Gather16(const uint8_t* b, const int32_t* o) {
    return _mm_setr_epi16(Short(b + o[0]), Short(b + o[1]), Short(b + o[2]), Short(b + o[3]),
                          Short(b + o[4]), Short(b + o[5]), Short(b + o[6]), Short(b + o[7]));
  }
  [[gnu::always_inline]] static void GatherPairs16(const uint8_t* b, const int32_t* o, V& left,
                                                   V& right) {
    const Q q = {_mm_setr_epi32(Word(b + o[0]), Word(b + o[1]), Word(b + o[2]), Word(b + o[3])),
                 _mm_setr_epi32(Word(b + o[4]), Word(b + o[5]), Word(b + o[6]), Word(b + o[7]))};
    // Sign-extended halves pack back to their own bits.
    left = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(q.lo, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(q.hi, 16), 16));
    right = _mm_packs_epi32(_mm_srai_epi32(q.lo, 16), _mm_srai_epi32(q.hi, 16));
  }

  // Widen's masks for the pixels as they lie in memory (LoadPlain's order).
  [[gnu::always_inline]] static Raw WidenPlain(V m) { return Widen(m); }

  // Perspective triangles' positions.
  // (The wide unit's spread of texels from at most two rows; the baseline has no lane-wise
  // permute.)
  static constexpr bool kWindows = false;
  [[gnu::always_inline]] static bool RowWindows(const uint8_t*, int, int, int, Q, Q, Raw&, Raw&,
                                                Raw&, Raw&) {
    return false;
  }

  // The linear mix of upright runs: a texture row pair mixed once, then each pixel's columns.
  // Columns mixed down the rows a step.
  static constexpr int kRowColumns = 4;
  // For each of the kRowColumns texel columns x of two texture rows (`t*` their 32-bit
  // texels x, `t*s` those of x + 1), 16 bytes at out: each channel of x and of x + 1 side by
  // side, c0 (256 - wy) + c1 wy less 2^15 (so that it fits a signed 16-bit lane). (c0 256 less
  // 2^15 is (c0 ^ 128) 256 modulo 2^16; the true sum fits the lane, so the wrapped arithmetic
  // gives it exactly.)
  [[gnu::always_inline]] static void MixColumnRows(__m128i t0, __m128i t0s, __m128i t1, __m128i t1s,
                                                   int wy, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128(), flip = _mm_set1_epi8(-128), w = Set(wy);
    // Each row's texel bytes of x and x + 1 side by side: columns x, x + 1 and x + 2, x + 3.
    const __m128i a0 = _mm_unpacklo_epi8(t0, t0s), b0 = _mm_unpackhi_epi8(t0, t0s);
    const __m128i a1 = _mm_unpacklo_epi8(t1, t1s), b1 = _mm_unpackhi_epi8(t1, t1s);
    const __m128i a0x = _mm_xor_si128(a0, flip), b0x = _mm_xor_si128(b0, flip);
    auto mix = [&](__m128i c0, __m128i c1, __m128i c0Shifted) {
      return _mm_add_epi16(c0Shifted, _mm_mullo_epi16(_mm_sub_epi16(c1, c0), w));
    };
    Store(out, mix(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(a1, zero),
                   _mm_unpacklo_epi8(zero, a0x)));
    Store(out + 16, mix(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(a1, zero),
                        _mm_unpackhi_epi8(zero, a0x)));
    Store(out + 32, mix(_mm_unpacklo_epi8(b0, zero), _mm_unpacklo_epi8(b1, zero),
                        _mm_unpacklo_epi8(zero, b0x)));
    Store(out + 48, mix(_mm_unpackhi_epi8(b0, zero), _mm_unpackhi_epi8(b1, zero),
                        _mm_unpackhi_epi8(zero, b0x)));
  }
  // The columns x .. x + kRowColumns - 1 of rows r0, r1 (texels x .. x + kRowColumns read).
  [[gnu::always_inline]] static void MixColumnRows(const uint8_t* r0, const uint8_t* r1, int wy,
                                                   uint8_t* out) {
    MixColumnRows(Load(r0), Load(r0 + 4), Load(r1), Load(r1 + 4), wy, out);
  }
  // One column from its four texels (x and x + 1 of each row).
  [[gnu::always_inline]] static void MixColumnPair(uint32_t x0, uint32_t x1, uint32_t y0,
                                                   uint32_t y1, int wy, uint8_t* out) {
    alignas(16) uint8_t all[64];
    MixColumnRows(_mm_cvtsi32_si128(int(x0)), _mm_cvtsi32_si128(int(x1)),
                  _mm_cvtsi32_si128(int(y0)), _mm_cvtsi32_si128(int(y1)), wy, all);
    __builtin_memcpy(out, all, 16);
  }
  // The column of texels x, z from the columns of x - 1, x and of z, z + 1.
  [[gnu::always_inline]] static void JoinColumns(const uint8_t* before, const uint8_t* after,
                                                 uint8_t* out) {
    Store(out, _mm_or_si128(_mm_srli_epi32(Load(before), 16), _mm_slli_epi32(Load(after), 16)));
  }
  // MixColumns' column of pixel j.
  [[gnu::always_inline]] static V Columns(const uint8_t* base, const int32_t* left, int j) {
    return Load(base + 4 * ptrdiff_t(left[j]));
  }

  // Upright rows of keyed texels: eight 32-bit pixels as they lie in memory (LoadRaw's order
  // here), for work that does the same to every pixel.
  [[gnu::always_inline]] static Raw LoadPlain(const void* p) { return LoadRaw(p); }
  [[gnu::always_inline]] static void StorePlain(void* p, const Raw& r) { StoreRaw(p, r); }
  // Whether every pixel's top byte is 0 or 255 (adding one to it leaves 0 or 1).
  [[gnu::always_inline]] static bool KeyedOnly(const Raw& x, const Constants& k = Made()) {
    const __m128i sum = _mm_or_si128(_mm_add_epi32(x.lo, k.one), _mm_add_epi32(x.hi, k.one));
    const __m128i high = _mm_and_si128(sum, k.high);
    return All(_mm_cmpeq_epi32(high, _mm_setzero_si128()));
  }
  // Per pixel, the texel where its top bit is set, else the target's pixel.
  [[gnu::always_inline]] static Raw TakeKeyed(const Raw& texels, const Raw& target) {
    return Choose(Top(texels), texels, target);
  }

  // Upright linear runs of many rows, mixed across first (once a texture row) and then down.
  // Each pixel's weights of its left and right texels (256 - wx, wx) spread over its channels:
  // the left ones, then the right ones, in the order of Words.
  static constexpr int kAcrossWeights = 8;
  [[gnu::always_inline]] static void AcrossWeights(const uint16_t* weight, V out[8]) {
    const __m128i w = Load(weight);
    Spread(_mm_sub_epi16(_mm_set1_epi16(256), w), out);
    Spread(w, out + 4);
  }
  // A texture row's mix across, l (256 - wx) + r wx a channel (at most 65280, exact in the
  // lane), less 2^15 (so that the mix down can take it as a signed lane), in the order of Words.
  [[gnu::always_inline]] static void Across(const Raw& l, const Raw& r, const V w[8], V out[4],
                                            const Constants& k = Made()) {
    V lw[4], rw[4];
    Words(l, lw);
    Words(r, rw);
    for (int j = 0; j < 4; ++j)
      out[j] = _mm_xor_si128(
          _mm_add_epi16(_mm_mullo_epi16(lw[j], w[j]), _mm_mullo_epi16(rw[j], w[4 + j])), k.bias);
  }
  // (The wide unit blends the source alpha byte by byte; the baseline has no byte
  // multiply-add.)
  static constexpr bool kBlendBytes = false;
};

}  // namespace
}  // namespace platform::raster
