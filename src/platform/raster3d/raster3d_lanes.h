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

  [[gnu::always_inline]] static V Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
  }
  [[gnu::always_inline]] static void Store(void* p, V v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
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

  // N 32-bit values, in two registers of 32-bit lanes (pixels 0..3 and 4..7).
  struct Q {
    __m128i lo, hi;
  };
  [[gnu::always_inline]] static Q Set32(int v) { return {_mm_set1_epi32(v), _mm_set1_epi32(v)}; }
  [[gnu::always_inline]] static Q Load32(const int32_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4))};
  }
  [[gnu::always_inline]] static void Store32(int32_t* p, Q q) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q.lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), q.hi);
  }
  [[gnu::always_inline]] static Q Add32(Q a, Q b) {
    return {_mm_add_epi32(a.lo, b.lo), _mm_add_epi32(a.hi, b.hi)};
  }
  [[gnu::always_inline]] static Q Sub32(Q a, Q b) {
    return {_mm_sub_epi32(a.lo, b.lo), _mm_sub_epi32(a.hi, b.hi)};
  }
  [[gnu::always_inline]] static Q And32(Q a, Q b) {
    return {_mm_and_si128(a.lo, b.lo), _mm_and_si128(a.hi, b.hi)};
  }
  [[gnu::always_inline]] static Q AndNot32(Q m, Q b) {
    return {_mm_andnot_si128(m.lo, b.lo), _mm_andnot_si128(m.hi, b.hi)};
  }
  [[gnu::always_inline]] static Q Greater32(Q a, Q b) {
    return {_mm_cmpgt_epi32(a.lo, b.lo), _mm_cmpgt_epi32(a.hi, b.hi)};
  }
  [[gnu::always_inline]] static Q Equal32(Q a, Q b) {
    return {_mm_cmpeq_epi32(a.lo, b.lo), _mm_cmpeq_epi32(a.hi, b.hi)};
  }
  [[gnu::always_inline]] static bool Any32(Q m) {
    return _mm_movemask_epi8(_mm_or_si128(m.lo, m.hi)) != 0;
  }
  template <int K>
  [[gnu::always_inline]] static Q Left32(Q a) {
    return {_mm_slli_epi32(a.lo, K), _mm_slli_epi32(a.hi, K)};
  }
  template <int K>
  [[gnu::always_inline]] static Q Right32(Q a) {
    return {_mm_srli_epi32(a.lo, K), _mm_srli_epi32(a.hi, K)};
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

  // N 32-bit pixels as they are in memory.
  struct Raw {
    __m128i q[2];
  };
  [[gnu::always_inline]] static Raw LoadRaw(const void* p) {
    const auto* v = static_cast<const __m128i*>(p);
    return {{_mm_loadu_si128(v), _mm_loadu_si128(v + 1)}};
  }
  [[gnu::always_inline]] static int Word(const uint8_t* p) {
    int v;
    __builtin_memcpy(&v, p, 4);
    return v;
  }
  [[gnu::always_inline]] static short Short(const uint8_t* p) {
    short v;
    __builtin_memcpy(&v, p, 2);
    return v;
  }
  [[gnu::always_inline]] static long long Double(const uint8_t* p) {
    long long v;
    __builtin_memcpy(&v, p, 8);
    return v;
  }
  // The 32-bit texels at N byte offsets from base.
  [[gnu::always_inline]] static Raw Gather(const uint8_t* b, const int32_t* o) {
    return {{_mm_setr_epi32(Word(b + o[0]), Word(b + o[1]), Word(b + o[2]), Word(b + o[3])),
             _mm_setr_epi32(Word(b + o[4]), Word(b + o[5]), Word(b + o[6]), Word(b + o[7]))}};
  }
  // The pairs of 32-bit texels side by side at N byte offsets: the left ones and the right.
  [[gnu::always_inline]] static void GatherPairs(const uint8_t* b, const int32_t* o, Raw& left,
                                                 Raw& right) {
    for (int h = 0; h < 2; ++h) {
      const int* at = o + 4 * h;
      const __m128 p01 = _mm_castsi128_ps(_mm_set_epi64x(Double(b + at[1]), Double(b + at[0])));
      const __m128 p23 = _mm_castsi128_ps(_mm_set_epi64x(Double(b + at[3]), Double(b + at[2])));
      left.q[h] = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
      right.q[h] = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
    }
  }
  // (The wide unit's spread of texels within a window; the baseline has no lane-wise permute.)
  struct Window {};
  [[gnu::always_inline]] static bool WindowOf(const int32_t*, int, Window&) { return false; }
  [[gnu::always_inline]] static void WindowTexels(const uint8_t*, const Window&, Raw&, Raw&) {}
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

  // N 0xAARRGGBB pixels with each pixel's channels side by side: four registers of 16-bit
  // lanes, two pixels each (0, 1 / 2, 3 / 4, 5 / 6, 7), and back.
  [[gnu::always_inline]] static void Words(const Raw& p, V w[4]) {
    const __m128i zero = _mm_setzero_si128();
    w[0] = _mm_unpacklo_epi8(p.q[0], zero), w[1] = _mm_unpackhi_epi8(p.q[0], zero);
    w[2] = _mm_unpacklo_epi8(p.q[1], zero), w[3] = _mm_unpackhi_epi8(p.q[1], zero);
  }
  [[gnu::always_inline]] static Raw Bytes(const V w[4]) {
    return {{_mm_packus_epi16(w[0], w[1]), _mm_packus_epi16(w[2], w[3])}};
  }
  // In the order of Words, the four 16-bit lanes of `v` for every pixel.
  [[gnu::always_inline]] static V SetPixel(uint64_t v) { return _mm_set1_epi64x(int64_t(v)); }
  // In the order of Words, each pixel's alpha (its fourth lane) over its four lanes.
  [[gnu::always_inline]] static V Alphas(V w) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, 0xFF), 0xFF);
  }
  // One 16-bit value a pixel spread over its four channels, in the order of Words.
  [[gnu::always_inline]] static void Spread(V v, V w[4]) {
    const __m128i lo = _mm_unpacklo_epi16(v, v), hi = _mm_unpackhi_epi16(v, v);
    w[0] = _mm_unpacklo_epi32(lo, lo), w[1] = _mm_unpackhi_epi32(lo, lo);
    w[2] = _mm_unpacklo_epi32(hi, hi), w[3] = _mm_unpackhi_epi32(hi, hi);
  }

  // N 0xAARRGGBB pixels as a, r, g, b planes of 0..255, and back.
  [[gnu::always_inline]] static void Split(const Raw& p, V& a, V& r, V& g, V& b) {
    const __m128i lo = p.q[0], hi = p.q[1];
    const __m128i t0 = _mm_unpacklo_epi8(lo, hi), t1 = _mm_unpackhi_epi8(lo, hi);
    const __m128i t2 = _mm_unpacklo_epi8(t0, t1), t3 = _mm_unpackhi_epi8(t0, t1);
    const __m128i bg = _mm_unpacklo_epi8(t2, t3), ra = _mm_unpackhi_epi8(t2, t3);
    const __m128i zero = _mm_setzero_si128();
    a = _mm_unpackhi_epi8(ra, zero);
    r = _mm_unpacklo_epi8(ra, zero);
    g = _mm_unpackhi_epi8(bg, zero);
    b = _mm_unpacklo_epi8(bg, zero);
  }
  [[gnu::always_inline]] static Raw JoinRaw(V a, V r, V g, V b) {
    const __m128i bg = _mm_packus_epi16(b, g), ra = _mm_packus_epi16(r, a);
    const __m128i bgi = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 8));
    const __m128i rai = _mm_unpacklo_epi8(ra, _mm_srli_si128(ra, 8));
    return {{_mm_unpacklo_epi16(bgi, rai), _mm_unpackhi_epi16(bgi, rai)}};
  }
  [[gnu::always_inline]] static void StoreRaw(void* p, const Raw& r) {
    auto* v = static_cast<__m128i*>(p);
    _mm_storeu_si128(v, r.q[0]);
    _mm_storeu_si128(v + 1, r.q[1]);
  }
  [[gnu::always_inline]] static void Join(V a, V r, V g, V b, void* p) {
    StoreRaw(p, JoinRaw(a, r, g, b));
  }
  // Per pixel, m (all ones or zero a 16-bit lane) ? x : y.
  [[gnu::always_inline]] static Raw SelectRaw(V m, const Raw& x, const Raw& y) {
    const __m128i lo = _mm_unpacklo_epi16(m, m), hi = _mm_unpackhi_epi16(m, m);
    return {{Select(lo, x.q[0], y.q[0]), Select(hi, x.q[1], y.q[1])}};
  }
  [[gnu::always_inline]] static Raw SplatRaw(uint32_t v) {
    return {{_mm_set1_epi32(int(v)), _mm_set1_epi32(int(v))}};
  }
  // Per pixel, all ones where m is set (m all ones or zero a 16-bit lane).
  [[gnu::always_inline]] static Raw Widen(V m) {
    return {{_mm_unpacklo_epi16(m, m), _mm_unpackhi_epi16(m, m)}};
  }
  // Per pixel, all ones where its top bit is set.
  [[gnu::always_inline]] static Raw Top(const Raw& x) {
    return {{_mm_srai_epi32(x.q[0], 31), _mm_srai_epi32(x.q[1], 31)}};
  }
  // Whether every pixel's top byte is 0 or 255.
  [[gnu::always_inline]] static bool TopWhole(const Raw& x) {
    const __m128i a = _mm_cmpeq_epi32(_mm_srai_epi32(x.q[0], 24), _mm_srai_epi32(x.q[0], 31));
    const __m128i b = _mm_cmpeq_epi32(_mm_srai_epi32(x.q[1], 24), _mm_srai_epi32(x.q[1], 31));
    return _mm_movemask_epi8(_mm_and_si128(a, b)) == 0xFFFF;
  }
  [[gnu::always_inline]] static Raw AndRaw(const Raw& x, const Raw& y) {
    return {{_mm_and_si128(x.q[0], y.q[0]), _mm_and_si128(x.q[1], y.q[1])}};
  }
  [[gnu::always_inline]] static Raw Choose(const Raw& m, const Raw& x, const Raw& y) {
    return {{Select(m.q[0], x.q[0], y.q[0]), Select(m.q[1], x.q[1], y.q[1])}};
  }
  // The bits of x in `keep`, the others of y.
  [[gnu::always_inline]] static Raw BitsRaw(const Raw& x, uint32_t keep, const Raw& y) {
    const __m128i k = _mm_set1_epi32(int(keep));
    return {{Select(k, x.q[0], y.q[0]), Select(k, x.q[1], y.q[1])}};
  }

  // One colour over 32-bit pixels: registers of them as they lie in memory, byte by byte.
  [[gnu::always_inline]] static V Splat32(uint32_t v) { return _mm_set1_epi32(int(v)); }
  // Each byte of x plus the byte of k in its place, limited to 255.
  [[gnu::always_inline]] static V AddBytes(V x, V k) { return _mm_adds_epu8(x, k); }
  // Each byte of x: (x f + add) / 255 limited to 255, f in every 16-bit lane, `addOne` add + 1
  // in the 16-bit lanes of a pixel's bytes (the same for each pixel). n / 255 is
  // ((n + 1) x 257) >> 16 for every n below 65535; where n + 1 saturates, n / 255 is past 255
  // anyway and the pack limits it.
  [[gnu::always_inline]] static V MixBytes(V x, V f, V addOne) {
    const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi16(257);
    auto mix = [&](__m128i w) {
      return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(w, f), addOne), k);
    };
    return _mm_packus_epi16(mix(_mm_unpacklo_epi8(x, zero)), mix(_mm_unpackhi_epi8(x, zero)));
  }
  // A group's mask (all ones or zero a 16-bit lane, as Mask gives it) as 32-bit lanes of
  // the group's registers in memory order.
  [[gnu::always_inline]] static void InOrderMasks(V m, V (&out)[2]) {
    out[0] = _mm_unpacklo_epi16(m, m), out[1] = _mm_unpackhi_epi16(m, m);
  }

  // Perspective triangles' positions.
  // (The wide unit's spread of texels from at most two rows; the baseline has no lane-wise
  // permute.)
  static constexpr bool kWindows = false;
  [[gnu::always_inline]] static bool RowWindows(const uint8_t*, int, int, int, Q, Q, Raw&, Raw&,
                                                Raw&, Raw&) {
    return false;
  }
  // N int64 values from p on as 32-bit lanes: true when every one lies in 0 .. limit - 1
  // (limit at most 2^31 - 1), else `out` is not all of them.
  [[gnu::always_inline]] static bool Within64(const int64_t* p, int32_t limit, Q& out) {
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi32(limit);
    auto four = [&](const int64_t* h, __m128i& low) {
      const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)));
      const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 2)));
      low = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
      const __m128i high = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
      // High halves 0 and low halves (as signed) 0 .. limit - 1.
      return _mm_andnot_si128(_mm_cmpgt_epi32(zero, low), _mm_and_si128(_mm_cmpeq_epi32(high, zero),
                                                                        _mm_cmpgt_epi32(top, low)));
    };
    const __m128i a = four(p, out.lo), b = four(p + 4, out.hi);
    return _mm_movemask_epi8(_mm_and_si128(a, b)) == 0xFFFF;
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
    auto at = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    MixColumnRows(at(r0), at(r0 + 4), at(r1), at(r1 + 4), wy, out);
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
  // N pixels mixed across from the rows' mix: pixel j's column is the 16 bytes at base + 4
  // left[j], its right texel's weight weight[j]; each channel (m0 (256 - wx) + m1 wx + 2^23 +
  // 2^15) >> 16 in 32-bit lanes (the 2^23 gives back what the rows' mix took off), in the
  // order of Words.
  [[gnu::always_inline]] static void MixColumns(const uint8_t* base, const int32_t* left,
                                                const uint16_t* weight, V out[4]) {
    const __m128i w = Load(weight), iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i d0 = _mm_unpacklo_epi16(iw, w), d1 = _mm_unpackhi_epi16(iw, w);
    const __m128i bias = _mm_set1_epi32((1 << 23) + (1 << 15));
    auto pixel = [&](int j, __m128i weights) {
      const __m128i m = Load(base + 4 * ptrdiff_t(left[j]));
      return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(m, weights), bias), 16);
    };
    out[0] = _mm_packs_epi32(pixel(0, _mm_shuffle_epi32(d0, 0x00)),
                             pixel(1, _mm_shuffle_epi32(d0, 0x55)));
    out[1] = _mm_packs_epi32(pixel(2, _mm_shuffle_epi32(d0, 0xAA)),
                             pixel(3, _mm_shuffle_epi32(d0, 0xFF)));
    out[2] = _mm_packs_epi32(pixel(4, _mm_shuffle_epi32(d1, 0x00)),
                             pixel(5, _mm_shuffle_epi32(d1, 0x55)));
    out[3] = _mm_packs_epi32(pixel(6, _mm_shuffle_epi32(d1, 0xAA)),
                             pixel(7, _mm_shuffle_epi32(d1, 0xFF)));
  }

  // Upright rows of keyed texels: eight 32-bit pixels as they lie in memory (LoadRaw's order
  // here), for work that does the same to every pixel.
  [[gnu::always_inline]] static Raw LoadPlain(const void* p) { return LoadRaw(p); }
  [[gnu::always_inline]] static void StorePlain(void* p, const Raw& r) { StoreRaw(p, r); }
  // Whether every pixel's top byte is 0 or 255 (adding one to it leaves 0 or 1).
  [[gnu::always_inline]] static bool KeyedOnly(const Raw& x) {
    const __m128i one = _mm_set1_epi32(0x01000000);
    const __m128i sum = _mm_or_si128(_mm_add_epi32(x.q[0], one), _mm_add_epi32(x.q[1], one));
    const __m128i high = _mm_and_si128(sum, _mm_set1_epi32(int(0xFE000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) == 0xFFFF;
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
  [[gnu::always_inline]] static void Across(const Raw& l, const Raw& r, const V w[8], V out[4]) {
    V lw[4], rw[4];
    Words(l, lw);
    Words(r, rw);
    const __m128i flip = _mm_set1_epi16(-32768);
    for (int k = 0; k < 4; ++k)
      out[k] = _mm_xor_si128(
          _mm_add_epi16(_mm_mullo_epi16(lw[k], w[k]), _mm_mullo_epi16(rw[k], w[4 + k])), flip);
  }
  // Two rows' mixes across (as Across gives them) mixed down, (a (256 - wy) + b wy + 2^15) >> 16
  // a channel (the 2^23 gives back what Across took off), in the order of Words.
  [[gnu::always_inline]] static void Down(const V a[4], const V b[4], int wy, V out[4]) {
    const __m128i w = _mm_set1_epi32(wy << 16 | (256 - wy));
    const __m128i bias = _mm_set1_epi32((1 << 23) + (1 << 15));
    auto half = [&](__m128i pairs) {
      return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, w), bias), 16);
    };
    for (int k = 0; k < 4; ++k)
      out[k] = _mm_packs_epi32(half(_mm_unpacklo_epi16(a[k], b[k])),
                               half(_mm_unpackhi_epi16(a[k], b[k])));
  }
  // x y / 255, truncated, for x and y up to 255: (x y + 1) 257, the top half.
  [[gnu::always_inline]] static V ProductDiv255(V x, V y) {
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(1)),
                           _mm_set1_epi16(257));
  }
  // (The wide unit blends the source alpha byte by byte; the baseline has no byte
  // multiply-add.)
  static constexpr bool kBlendBytes = false;
};

}  // namespace
}  // namespace platform::raster
