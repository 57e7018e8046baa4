#pragma once
// The pixel loops' registers on the wide unit (AVX2): sixteen pixels a step, the same
// operations as Lanes8 (raster3d_lanes.h), their common part in raster3d_lanes_shared.h. Only
// for the file that instantiates the loops between the wide unit's marks, behind the run-time
// check.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "platform/raster3d/raster3d_lanes.h"

namespace platform::raster {
namespace {

struct Lanes16 {
  using V = __m256i;
  static constexpr int N = 16;
#define ORV_LANE(op) _mm256_##op
#define ORV_LANE_SI(op) _mm256_##op##_si256
#include "platform/raster3d/raster3d_lanes_shared.h"

  [[gnu::always_inline]] static V Select(V m, V a, V b) { return _mm256_blendv_epi8(b, a, m); }
  [[gnu::always_inline]] static V Mask(const uint8_t* p) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_cmpeq_epi8(b, _mm_setzero_si128());
    return _mm256_xor_si256(_mm256_cvtepi8_epi16(zero), _mm256_set1_epi32(-1));
  }

  [[gnu::always_inline]] static bool Any32(Q m) {
    const __m256i any = _mm256_or_si256(m.lo, m.hi);
    return !_mm256_testz_si256(any, any);
  }
  [[gnu::always_inline]] static Q Mul32(Q a, int b) {
    const __m256i m = _mm256_set1_epi32(b);
    return {_mm256_mullo_epi32(a.lo, m), _mm256_mullo_epi32(a.hi, m)};
  }
  [[gnu::always_inline]] static V Narrow(Q q) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(q.lo, q.hi), _MM_SHUFFLE(3, 1, 2, 0));
  }

  // Raw: the sixteen pixels as two registers, pixels 0..3 and 8..11, and 4..7 and 12..15: the
  // order in which the in-lane unpacks of Split and packs of Join take and give them.
  [[gnu::always_inline]] static Raw Pair(__m128i q0, __m128i q1, __m128i q2, __m128i q3) {
    return {_mm256_setr_m128i(q0, q2), _mm256_setr_m128i(q1, q3)};
  }
  [[gnu::always_inline]] static Raw LoadRaw(const void* p) {
    const auto* v = static_cast<const __m128i*>(p);
    return Pair(_mm_loadu_si128(v), _mm_loadu_si128(v + 1), _mm_loadu_si128(v + 2),
                _mm_loadu_si128(v + 3));
  }
  [[gnu::always_inline]] static void StoreRaw(void* p, const Raw& r) { StorePlain(p, RawOf(r)); }
  // Pixels in memory order in Raw's, and back (the same trade of halves).
  [[gnu::always_inline]] static Raw RawOf(const Raw& r) {
    return {_mm256_permute2x128_si256(r.lo, r.hi, 0x20),
            _mm256_permute2x128_si256(r.lo, r.hi, 0x31)};
  }
  // Offsets in the order in which the gathers give the pixels as they lie (4..7 trade with 8..11).
  static void PlainOrder(int32_t* o) { std::swap_ranges(o + 4, o + 8, o + 8); }
  [[gnu::always_inline]] static int Word(const uint8_t* p) { return Half::Word(p); }
  [[gnu::always_inline]] static Raw Gather(const uint8_t* b, const int32_t* o) {
    const Half::Raw x = Half::Gather(b, o), y = Half::Gather(b, o + 8);
    return Pair(x.lo, x.hi, y.lo, y.hi);
  }
  [[gnu::always_inline]] static void GatherPairs(const uint8_t* b, const int32_t* o, Raw& left,
                                                 Raw& right) {
    auto two = [&](int j) {
      const __m128d x =
          _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + o[j])));
      return _mm_castpd_si128(_mm_loadh_pd(x, reinterpret_cast<const double*>(b + o[j + 1])));
    };
    for (int h = 0; h < 2; ++h) {
      const __m256 a = _mm256_castsi256_ps(_mm256_setr_m128i(two(4 * h), two(4 * h + 8)));
      const __m256 c = _mm256_castsi256_ps(_mm256_setr_m128i(two(4 * h + 2), two(4 * h + 10)));
      (h ? left.hi : left.lo) =
          _mm256_castps_si256(_mm256_shuffle_ps(a, c, _MM_SHUFFLE(2, 0, 2, 0)));
      (h ? right.hi : right.lo) =
          _mm256_castps_si256(_mm256_shuffle_ps(a, c, _MM_SHUFFLE(3, 1, 3, 1)));
    }
  }
  // Columns of 32-bit texels that lie, eight pixels at a time, within nine texels of a row:
  // each eight read their left and right texels as two loads, spread to the pixels.
  struct Window {
    __m256i at[2];
    int32_t start[2];
  };
  // `left`: the N columns' byte offsets; `rowBytes`: the texture row's. False where the
  // columns spread wider (or the window would reach past the row).
  [[gnu::always_inline]] static bool WindowOf(const int32_t* left, int rowBytes, Window& w) {
    __m256i over = _mm256_setzero_si256();
    for (int h = 0; h < 2; ++h) {
      const int32_t start = std::min(left[8 * h], rowBytes - 36);
      if (start < 0) return false;
      const __m256i off = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + 8 * h));
      // (Below the start wraps to a large number.)
      w.at[h] = _mm256_srli_epi32(_mm256_sub_epi32(off, _mm256_set1_epi32(start)), 2);
      over = _mm256_or_si256(over, _mm256_cmpgt_epi32(w.at[h], _mm256_set1_epi32(7)));
      w.start[h] = start;
    }
    return _mm256_testz_si256(over, over);
  }
  [[gnu::always_inline]] static void WindowTexels(const uint8_t* row, const Window& w, Raw& left,
                                                  Raw& right, bool inMemoryOrder = false) {
    auto spread = [&](int h, int shift) {
      const auto* p = reinterpret_cast<const __m256i*>(row + w.start[h] + shift);
      return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(p), w.at[h]);
    };
    const Raw l = {spread(0, 0), spread(1, 0)}, r = {spread(0, 4), spread(1, 4)};
    left = inMemoryOrder ? l : RawOf(l);
    right = inMemoryOrder ? r : RawOf(r);
  }
  [[gnu::always_inline]] static V Gather16(const uint8_t* b, const int32_t* o) {
    return _mm256_setr_m128i(Half::Gather16(b, o), Half::Gather16(b, o + 8));
  }
  [[gnu::always_inline]] static void GatherPairs16(const uint8_t* b, const int32_t* o, V& left,
                                                   V& right) {
    __m128i l0, r0, l1, r1;
    Half::GatherPairs16(b, o, l0, r0);
    Half::GatherPairs16(b, o + 8, l1, r1);
    left = _mm256_setr_m128i(l0, l1);
    right = _mm256_setr_m128i(r0, r1);
  }

  [[gnu::always_inline]] static Raw WidenPlain(V m) {
    return {_mm256_cvtepi16_epi32(_mm256_castsi256_si128(m)),
            _mm256_cvtepi16_epi32(_mm256_extracti128_si256(m, 1))};
  }

  // Perspective triangles' positions.
  static constexpr bool kWindows = true;  // whether RowWindows can hold
  // The four linear 32-bit taps of N pixels at texel columns x0 and rows y0 and y1 (the row
  // below each), where each eight pixels' columns lie within the nine texels from the first
  // one's on (wrapping past the row's end to its start) and their rows are at most two: every
  // tap from two loads of each row, spread to the pixels. False, with nothing read, where not.
  // (`width` at least 9 texels; `height` the texture's rows.)
  [[gnu::always_inline]] static bool RowWindows(const uint8_t* pixels, int pitch, int width,
                                                int height, Q x0, Q y0, Raw& c00, Raw& c10,
                                                Raw& c01, Raw& c11) {
    __m256i t[4][2];  // c00, c10, c01, c11 of each eight, in pixel order
    const __m256i seven = _mm256_set1_epi32(7), one = _mm256_set1_epi32(1);
    for (int h = 0; h < 2; ++h) {
      const __m256i x = h ? x0.hi : x0.lo, y = h ? y0.hi : y0.lo;
      const int start = _mm256_cvtsi256_si32(x);
      // The rows of the first pixel and the last, and the rows below them.
      const int rowFirst = _mm256_cvtsi256_si32(y), rowLast = _mm256_extract_epi32(y, 7);
      const int belowFirst = rowFirst + 1 == height ? 0 : rowFirst + 1;
      const int belowLast = rowLast + 1 == height ? 0 : rowLast + 1;
      // Columns 0 .. 7 from the start, those left of it wrapped from the row's end.
      __m256i at = _mm256_sub_epi32(x, _mm256_set1_epi32(start));
      at = _mm256_add_epi32(at, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), at),
                                                 _mm256_set1_epi32(width)));
      const __m256i inside = _mm256_cmpeq_epi32(_mm256_min_epu32(at, seven), at);
      // Rows the first pixel's or the last's.
      const __m256i b = _mm256_cmpeq_epi32(y, _mm256_set1_epi32(rowLast));
      const __m256i a = _mm256_cmpeq_epi32(y, _mm256_set1_epi32(rowFirst));
      const __m256i ok = _mm256_and_si256(inside, _mm256_or_si256(a, b));
      if (!All(ok)) return false;
      auto row = [&](int k) { return pixels + ptrdiff_t(k) * pitch; };
      // Left and right taps of a texture row, and of the pixels' rows (rowA's where not b).
      __m256i left, right;
      auto taps = [&](auto&& read, int rowA, int rowB, __m256i& l, __m256i& r) {
        read(row(rowA), l, r);
        if (rowB != rowA) {
          __m256i lb, rb;
          read(row(rowB), lb, rb);
          l = _mm256_blendv_epi8(l, lb, b);
          r = _mm256_blendv_epi8(r, rb, b);
        }
      };
      if (start <= width - 9) {
        // The nine texels lie in the row: the left taps from the start, the right from the
        // next texel.
        auto within = [&](const uint8_t* p, __m256i& l, __m256i& r) {
          p += ptrdiff_t(start) * 4;
          l = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                          at);
          r = _mm256_permutevar8x32_epi32(
              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4)), at);
        };
        taps(within, rowFirst, rowLast, left, right);
        t[0][h] = left, t[1][h] = right;
        taps(within, belowFirst, belowLast, left, right);
      } else {
        // Near the row's end: its last eight texels and its first eight, column c the
        // (c - width + 8)-th of the sixteen (c past the end wrapped: 8 and on are the first
        // eight), the permutes taking the index's low three bits.
        const __m256i index = _mm256_add_epi32(at, _mm256_set1_epi32(start - width + 8));
        const __m256i next = _mm256_add_epi32(index, one);
        const __m256 fromFirst = _mm256_castsi256_ps(_mm256_slli_epi32(index, 28));
        const __m256 nextFromFirst = _mm256_castsi256_ps(_mm256_slli_epi32(next, 28));
        auto wrapped = [&](const uint8_t* p, __m256i& l, __m256i& r) {
          const __m256i end =
              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + ptrdiff_t(width - 8) * 4));
          const __m256i begin = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
          auto pick = [&](__m256i i, __m256 second) {
            return _mm256_castps_si256(_mm256_blendv_ps(
                _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(end, i)),
                _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(begin, i)), second));
          };
          l = pick(index, fromFirst);
          r = pick(next, nextFromFirst);
        };
        taps(wrapped, rowFirst, rowLast, left, right);
        t[0][h] = left, t[1][h] = right;
        taps(wrapped, belowFirst, belowLast, left, right);
      }
      t[2][h] = left, t[3][h] = right;
    }
    Raw* out[4] = {&c00, &c10, &c01, &c11};
    for (int k = 0; k < 4; ++k)
      *out[k] = {_mm256_permute2x128_si256(t[k][0], t[k][1], 0x20),
                 _mm256_permute2x128_si256(t[k][0], t[k][1], 0x31)};
    return true;
  }

  // The linear mix of upright runs: a texture row pair mixed once, then each pixel's columns.
  // As Lanes8's, eight columns a step, each channel pair's two rows mixed as signed bytes
  // (c ^ 128 is c - 128): (c0 - 128)(256 - wy) + (c1 - 128) wy is the sum less 2^15 and stays
  // within the signed 16-bit lane the multiply-add gives, for wy 1..255 (wy 0 comes as rows
  // alike at 128).
  static constexpr int kRowColumns = 8;
  [[gnu::always_inline]] static void MixColumnRows(const uint8_t* r0, const uint8_t* r1, int wy,
                                                   uint8_t* out) {
    const __m256i flip = _mm256_set1_epi8(-128);
    auto at = [&](const uint8_t* p) { return _mm256_xor_si256(Load(p), flip); };
    const __m256i t0 = at(r0), t0s = at(r0 + 4), t1 = at(r1), t1s = at(r1 + 4);
    const __m256i w = _mm256_set1_epi16(int16_t(wy << 8 | (256 - wy)));
    // Each row's bytes of x and x + 1 side by side: columns x, x + 1 and x + 4, x + 5; x + 2,
    // x + 3 and x + 6, x + 7 (the unpacks work within each half).
    const __m256i a0 = _mm256_unpacklo_epi8(t0, t0s), b0 = _mm256_unpackhi_epi8(t0, t0s);
    const __m256i a1 = _mm256_unpacklo_epi8(t1, t1s), b1 = _mm256_unpackhi_epi8(t1, t1s);
    auto* q = reinterpret_cast<__m128i*>(out);
    auto put = [&](int k, __m256i rows0, __m256i rows1) {
      const __m256i m = _mm256_maddubs_epi16(w, _mm256_unpacklo_epi8(rows0, rows1));
      const __m256i n = _mm256_maddubs_epi16(w, _mm256_unpackhi_epi8(rows0, rows1));
      _mm_storeu_si128(q + k, _mm256_castsi256_si128(m));
      _mm_storeu_si128(q + k + 1, _mm256_castsi256_si128(n));
      _mm_storeu_si128(q + k + 4, _mm256_extracti128_si256(m, 1));
      _mm_storeu_si128(q + k + 5, _mm256_extracti128_si256(n, 1));
    };
    put(0, a0, a1);
    put(2, b0, b1);
  }
  [[gnu::always_inline]] static void MixColumnPair(uint32_t x0, uint32_t x1, uint32_t y0,
                                                   uint32_t y1, int wy, uint8_t* out) {
    Half::MixColumnPair(x0, x1, y0, y1, wy, out);
  }
  [[gnu::always_inline]] static void JoinColumns(const uint8_t* before, const uint8_t* after,
                                                 uint8_t* out) {
    Half::JoinColumns(before, after, out);
  }
  // MixColumns' columns of pixels j and j + 8.
  [[gnu::always_inline]] static V Columns(const uint8_t* base, const int32_t* left, int j) {
    auto column = [&](int k) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 4 * ptrdiff_t(left[k])));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(column(j)), column(j + 8), 1);
  }

  // Upright rows of keyed texels: sixteen 32-bit pixels as they lie in memory (not in LoadRaw's
  // order), for work that does the same to every pixel.
  [[gnu::always_inline]] static Raw LoadPlain(const void* p) {
    const auto* v = static_cast<const __m256i*>(p);
    return {_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)};
  }
  [[gnu::always_inline]] static void StorePlain(void* p, const Raw& r) {
    auto* v = static_cast<__m256i*>(p);
    _mm256_storeu_si256(v, r.lo);
    _mm256_storeu_si256(v + 1, r.hi);
  }
  // Whether every pixel's top byte is 0 or 255 (adding one to it leaves 0 or 1).
  [[gnu::always_inline]] static bool KeyedOnly(const Raw& x, const Constants& k = Made()) {
    const __m256i sum =
        _mm256_or_si256(_mm256_add_epi32(x.lo, k.one), _mm256_add_epi32(x.hi, k.one));
    return _mm256_testz_si256(sum, k.high);
  }
  // Per pixel, the texel where its top bit is set, else the target's pixel.
  [[gnu::always_inline]] static Raw TakeKeyed(const Raw& texels, const Raw& target) {
    return {TakeKeyed(texels.lo, target.lo), TakeKeyed(texels.hi, target.hi)};
  }
  [[gnu::always_inline]] static __m256i TakeKeyed(__m256i t, __m256i d) {
    const __m256 tf = _mm256_castsi256_ps(t);
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(d), tf, tf));
  }

  // Upright linear runs of many rows, as Lanes8's, in LoadPlain's order. The mix across takes
  // each channel of a pixel's two texels as signed bytes (c ^ 128 is c - 128): (l - 128)(256 -
  // wx) + (r - 128) wx is the sum less 2^15, within the signed lane the byte multiply-add gives,
  // for wx 1..255 (wx 0 comes as the left texel twice at 128 each, its left texel as the right).
  static constexpr int kAcrossWeights = 4;
  [[gnu::always_inline]] static void AcrossWeights(const uint16_t* weight, V out[4]) {
    const __m256i w = _mm256_permute4x64_epi64(Load(weight), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i pair =
        _mm256_or_si256(_mm256_sub_epi16(_mm256_set1_epi16(256), w), _mm256_slli_epi16(w, 8));
    Spread(_mm256_blendv_epi8(pair, _mm256_set1_epi16(0x8080),
                              _mm256_cmpeq_epi16(w, _mm256_setzero_si256())),
           out);
  }
  [[gnu::always_inline]] static void Across(const Raw& l, const Raw& r, const V w[4], V out[4],
                                            const Constants& k = Made()) {
    const __m256i l0 = _mm256_xor_si256(l.lo, k.flip), l1 = _mm256_xor_si256(l.hi, k.flip);
    const __m256i r0 = _mm256_xor_si256(r.lo, k.flip), r1 = _mm256_xor_si256(r.hi, k.flip);
    out[0] = _mm256_maddubs_epi16(w[0], _mm256_unpacklo_epi8(l0, r0));
    out[1] = _mm256_maddubs_epi16(w[1], _mm256_unpackhi_epi8(l0, r0));
    out[2] = _mm256_maddubs_epi16(w[2], _mm256_unpacklo_epi8(l1, r1));
    out[3] = _mm256_maddubs_epi16(w[3], _mm256_unpackhi_epi8(l1, r1));
  }
  // The source-alpha blend of 32-bit pixels as they lie, s a + t (255 - a) + 127 a channel
  // (a the source pixel's alpha) divided by 255, every channel (alpha too): each channel pair
  // as signed bytes (c ^ 128) into the byte multiply-add with (a, 255 - a), which gives the
  // sum less 128 x 255 + 127, within its signed lane; n / 255 is ((n + 1) x 257) >> 16 for n up
  // to 65534.
  static constexpr bool kBlendBytes = true;
  [[gnu::always_inline]] static Raw AlphaBlend(const Raw& s, const Raw& t,
                                               const Constants& k = Made()) {
    return {AlphaBlend(s.lo, t.lo, k), AlphaBlend(s.hi, t.hi, k)};
  }
  [[gnu::always_inline]] static __m256i AlphaBlend(__m256i s, __m256i t,
                                                   const Constants& k = Made()) {
    const __m256i a = _mm256_shuffle_epi8(
        s, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7,
                            7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    const __m256i ia = _mm256_xor_si256(a, _mm256_cmpeq_epi32(a, a));
    return Blend(s, t, _mm256_unpacklo_epi8(a, ia), _mm256_unpackhi_epi8(a, ia), k);
  }
  // The same with one alpha for every pixel, `a` | (255 - a) << 8 in every 16-bit lane.
  [[gnu::always_inline]] static Raw AlphaBlend(const Raw& s, const Raw& t, __m256i pair,
                                               const Constants& k = Made()) {
    return {Blend(s.lo, t.lo, pair, pair, k), Blend(s.hi, t.hi, pair, pair, k)};
  }
  // (The pairs of alphas of the channels of the register's low and high halves.)
  [[gnu::always_inline]] static __m256i Blend(__m256i s, __m256i t, __m256i lo, __m256i hi,
                                              const Constants& k) {
    const __m256i sx = _mm256_xor_si256(s, k.flip), tx = _mm256_xor_si256(t, k.flip);
    auto divide = [&](__m256i sum) {
      return _mm256_mulhi_epu16(_mm256_add_epi16(sum, k.bias), k.div);
    };
    return _mm256_packus_epi16(divide(_mm256_maddubs_epi16(lo, _mm256_unpacklo_epi8(sx, tx))),
                               divide(_mm256_maddubs_epi16(hi, _mm256_unpackhi_epi8(sx, tx))));
  }
  // Whether every pixel's alpha is 255.
  [[gnu::always_inline]] static bool Opaque(const Raw& x, const Constants& k = Made()) {
    return _mm256_testc_si256(_mm256_and_si256(x.lo, x.hi), k.alpha);
  }

 private:
  using Half = Lanes8;
};

}  // namespace
}  // namespace platform::raster
