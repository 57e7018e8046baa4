// The affine textured pass on the 256-bit integer unit: eight pixels a step, each pixel's four
// channels side by side in 16-bit lanes, with the stage loops' integer arithmetic lane for lane
// (the filter's exact 32-bit rounding, the colour's division by 255, the blend's saturating
// sums), so the pixels come out the same.
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "platform/raster3d_affine.h"
#include "platform/raster3d_pixels.h"
#include "platform/raster3d_wide.h"

namespace platform::raster {

namespace {

#pragma GCC push_options
#pragma GCC target("avx2")

#define ORV_INLINE [[gnu::always_inline]] inline

// The alpha lane of the specular sums, which add nothing to alpha.
constexpr uint16_t kNoAlpha[8] = {};

using wide::BlendDiv255;
using wide::FactorOf;
using wide::Splat;

// The high (whole) and low (fraction) 32-bit halves of eight 64-bit taps, in pixel order:
// `first` holds pixels 0, 1, 4, 5 and `last` 2, 3, 6, 7.
ORV_INLINE __m256i Halves(__m256i first, __m256i last, bool high) {
  const __m256 a = _mm256_castsi256_ps(first), b = _mm256_castsi256_ps(last);
  return _mm256_castps_si256(high ? _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))
                                  : _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
}

// Lanes whose fraction lies within `margin` of a whole number.
ORV_INLINE int NearWhole(__m256i fraction, uint32_t margin) {
  const __m256i shifted = _mm256_add_epi32(fraction, _mm256_set1_epi32(int(margin)));
  const __m256i limit = _mm256_set1_epi32(int(2 * margin - 1));
  const __m256i near = _mm256_cmpeq_epi32(_mm256_min_epu32(shifted, limit), shifted);
  return _mm256_movemask_ps(_mm256_castsi256_ps(near));
}

// One axis's taps of a group of eight: the 64-bit values and their step over eight pixels.
struct AxisLanes {
  __m256i first, last, step8;
  uint32_t margin;
};

// `start`: the axis's first tap on the row drawn.
ORV_INLINE AxisLanes LanesOf(const AffineAxis& a, int64_t start, int offset) {
  const int64_t base = start + int64_t(offset) * a.step, s = a.step;
  return {_mm256_setr_epi64x(base, base + s, base + 4 * s, base + 5 * s),
          _mm256_setr_epi64x(base + 2 * s, base + 3 * s, base + 6 * s, base + 7 * s),
          _mm256_set1_epi64x(8 * s), a.margin};
}

// The taps of eight pixels (whole numbers, x 256 for linear filtering); the pixels whose
// fixed-point fraction is too near a whole number take the exact one.
// The steps of a span one pixel after the other (q, and u * q or v * q), for the pixels that
// take their taps from them: pixels ask in rising order, so each step is taken once.
struct Steps {
  int index = 0;
  double q, uq;
  void To(int target, double dq, double duq) {
    for (; index < target; ++index) q += dq, uq += duq;
  }
};

// Pixels from `split` on take theirs from `second`, the steps of a joined span's second part.
ORV_INLINE __m256i Taps(AxisLanes& l, const AffineAxis& a, double invQ, int index, int valid,
                        bool linear, int split, Steps& steps, Steps& second) {
  __m256i whole = Halves(l.first, l.last, true);
  if (l.margin) {
    int near = NearWhole(Halves(l.first, l.last, false), l.margin) & ((1 << valid) - 1);
    if (near) [[unlikely]] {
      alignas(32) int32_t lanes[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), whole);
      for (; near; near &= near - 1) {
        const int j = __builtin_ctz(unsigned(near));
        Steps& from = index + j < split ? steps : second;
        from.To(index + j, 0, a.dq);
        lanes[j] = ExactTap(from.uq, invQ, a.size, linear);
      }
      whole = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    }
  }
  l.first = _mm256_add_epi64(l.first, l.step8);
  l.last = _mm256_add_epi64(l.last, l.step8);
  return whole;
}

// Whole texel coordinates wrapped into 0..size-1, as WrapIndex does.
ORV_INLINE __m256i Wrap8(__m256i i, int size, bool powerOfTwo) {
  if (powerOfTwo) return _mm256_and_si256(i, _mm256_set1_epi32(size - 1));
  const __m256i sz = _mm256_set1_epi32(size), top = _mm256_set1_epi32(size - 1);
  i = _mm256_add_epi32(i, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), i), sz));
  i = _mm256_sub_epi32(i, _mm256_and_si256(_mm256_cmpgt_epi32(i, top), sz));
  const __m256i outside =
      _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), i), _mm256_cmpgt_epi32(i, top));
  if (_mm256_testz_si256(outside, outside)) [[likely]]
    return i;
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), i);
  for (int32_t& v : lanes) v = WrapIndex(v, size);
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

ORV_INLINE int Load32(const uint8_t* p) {
  int v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

ORV_INLINE long long Load64(const uint8_t* p) {
  long long v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// Eight texels at byte offsets from the texture's start. (The gather instruction is slower
// than single loads on many processors.)
ORV_INLINE __m256i Fetch8(const uint8_t* base, __m256i offsets) {
  alignas(32) int32_t at[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
  __m128i lo = _mm_cvtsi32_si128(Load32(base + at[0]));
  __m128i hi = _mm_cvtsi32_si128(Load32(base + at[4]));
  lo = _mm_insert_epi32(lo, Load32(base + at[1]), 1);
  hi = _mm_insert_epi32(hi, Load32(base + at[5]), 1);
  lo = _mm_insert_epi32(lo, Load32(base + at[2]), 2);
  hi = _mm_insert_epi32(hi, Load32(base + at[6]), 2);
  lo = _mm_insert_epi32(lo, Load32(base + at[3]), 3);
  hi = _mm_insert_epi32(hi, Load32(base + at[7]), 3);
  return _mm256_setr_m128i(lo, hi);
}

// Eight pairs of texels side by side (the one at each offset and the one after it): the
// left ones and the right ones, in pixel order.
ORV_INLINE void FetchPairs8(const uint8_t* base, __m256i offsets, __m256i& left, __m256i& right) {
  alignas(32) int32_t at[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
  auto two = [&](int a, int b) {
    return _mm_insert_epi64(_mm_cvtsi64_si128(Load64(base + at[a])), Load64(base + at[b]), 1);
  };
  // Pixels 0, 1, 4, 5 and 2, 3, 6, 7, so that taking every other texel keeps pixel order.
  const __m256i p0 = _mm256_setr_m128i(two(0, 1), two(4, 5));
  const __m256i p1 = _mm256_setr_m128i(two(2, 3), two(6, 7));
  const __m256 a = _mm256_castsi256_ps(p0), b = _mm256_castsi256_ps(p1);
  left = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  right = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The texel after a wrapped one.
ORV_INLINE __m256i Next8(__m256i i, int size) {
  const __m256i next = _mm256_add_epi32(i, _mm256_set1_epi32(1));
  return _mm256_andnot_si256(_mm256_cmpeq_epi32(next, _mm256_set1_epi32(size)), next);
}

ORV_INLINE __m256i Load256(const void* p) {
  return _mm256_load_si256(static_cast<const __m256i*>(p));
}

// The low bytes of eight 32-bit lanes (the taps' weights, 0..255) as 16-bit lanes, four a
// pixel, for the pixels 0, 1, 4, 5 (`low`) or 2, 3, 6, 7: the order in which bytes unpack.
ORV_INLINE __m256i Spread(__m256i taps, bool low) {
  constexpr char z = char(0x80);  // a zero byte
  const __m256i pick = low ? _mm256_setr_epi8(0, z, 0, z, 0, z, 0, z, 4, z, 4, z, 4, z, 4, z, 0, z,
                                              0, z, 0, z, 0, z, 4, z, 4, z, 4, z, 4, z)
                           : _mm256_setr_epi8(8, z, 8, z, 8, z, 8, z, 12, z, 12, z, 12, z, 12, z, 8,
                                              z, 8, z, 8, z, 8, z, 12, z, 12, z, 12, z, 12, z);
  return _mm256_shuffle_epi8(taps, pick);
}

// (top * (256 - wy) + bottom * wy + 32768) >> 16 exactly, as the 128-bit LerpRows.
ORV_INLINE __m256i LerpRows(__m256i top, __m256i bottom, __m256i iwy, __m256i wy) {
  const __m256i lo1 = _mm256_mullo_epi16(top, iwy), hi1 = _mm256_mulhi_epu16(top, iwy);
  const __m256i lo2 = _mm256_mullo_epi16(bottom, wy), hi2 = _mm256_mulhi_epu16(bottom, wy);
  const __m256i lo = _mm256_add_epi16(lo1, lo2);
  const __m256i sign = Splat(-32768);
  const __m256i carry = _mm256_cmpgt_epi16(_mm256_xor_si256(lo1, sign), _mm256_xor_si256(lo, sign));
  const __m256i hi = _mm256_sub_epi16(_mm256_add_epi16(hi1, hi2), carry);
  return _mm256_add_epi16(hi, _mm256_srli_epi16(lo, 15));
}

ORV_INLINE __m256i MulDiv255(__m256i x, __m256i y) {
  const __m256i p = _mm256_mullo_epi16(x, y);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(p, Splat(1)), _mm256_srli_epi16(p, 8)),
                           8);
}

// (s * sf + t * df + 127) / 255 limited to 255, lane for lane.
template <BlendFactor S, BlendFactor D>
ORV_INLINE __m256i Mix(__m256i s, __m256i t, __m256i srcAlpha) {
  __m256i sum = Splat(127);
  if constexpr (S != BlendFactor::Zero)
    sum = _mm256_adds_epu16(sum, _mm256_mullo_epi16(s, FactorOf<S>(srcAlpha, t)));
  if constexpr (D != BlendFactor::Zero)
    sum = _mm256_adds_epu16(sum, _mm256_mullo_epi16(t, FactorOf<D>(srcAlpha, t)));
  return BlendDiv255(sum);
}

// Eight pixels' values of four 16-bit planes (b, g, r, a order) side by side, split as the
// bytes of eight pixels unpack: pixels 0, 1, 4, 5 in `low`, 2, 3, 6, 7 in `high`.
ORV_INLINE void Interleave(const uint16_t* b, const uint16_t* g, const uint16_t* r,
                           const uint16_t* a, __m256i& low, __m256i& high) {
  const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
  const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
  const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i bg0 = _mm_unpacklo_epi16(vb, vg), ra0 = _mm_unpacklo_epi16(vr, va);
  const __m128i bg1 = _mm_unpackhi_epi16(vb, vg), ra1 = _mm_unpackhi_epi16(vr, va);
  low = _mm256_setr_m128i(_mm_unpacklo_epi32(bg0, ra0), _mm_unpacklo_epi32(bg1, ra1));
  high = _mm256_setr_m128i(_mm_unpackhi_epi32(bg0, ra0), _mm_unpackhi_epi32(bg1, ra1));
}

// Eight texels of two bytes at byte offsets, each in the low half of its 32-bit lane.
ORV_INLINE __m256i Fetch8Narrow(const uint8_t* base, __m256i offsets) {
  alignas(32) int32_t at[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
  auto load = [&](int j) {
    uint16_t v;
    __builtin_memcpy(&v, base + at[j], sizeof v);
    return int(v);
  };
  __m128i lo = _mm_cvtsi32_si128(load(0)), hi = _mm_cvtsi32_si128(load(4));
  lo = _mm_insert_epi32(lo, load(1), 1);
  hi = _mm_insert_epi32(hi, load(5), 1);
  lo = _mm_insert_epi32(lo, load(2), 2);
  hi = _mm_insert_epi32(hi, load(6), 2);
  lo = _mm_insert_epi32(lo, load(3), 3);
  hi = _mm_insert_epi32(hi, load(7), 3);
  return _mm256_setr_m128i(lo, hi);
}

// A 5-bit (6-bit) field of each 32-bit lane, at `shift`, widened to 8 bits as texels are.
ORV_INLINE __m256i Widen5(__m256i v, int shift) {
  const __m256i c = _mm256_and_si256(_mm256_srli_epi32(v, shift), _mm256_set1_epi32(31));
  return _mm256_or_si256(_mm256_slli_epi32(c, 3), _mm256_srli_epi32(c, 2));
}
ORV_INLINE __m256i Widen6(__m256i v, int shift) {
  const __m256i c = _mm256_and_si256(_mm256_srli_epi32(v, shift), _mm256_set1_epi32(63));
  return _mm256_or_si256(_mm256_slli_epi32(c, 2), _mm256_srli_epi32(c, 4));
}

// Eight 5-6-5 pixels (in the low halves of 32-bit lanes) as opaque 0xAARRGGBB.
ORV_INLINE __m256i From565(__m256i v) {
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_set1_epi32(int(0xFF000000u)), _mm256_slli_epi32(Widen5(v, 11), 16)),
      _mm256_or_si256(_mm256_slli_epi32(Widen6(v, 5), 8), Widen5(v, 0)));
}

// Eight texels as 0xAARRGGBB, from their format (16-bit ones in the low halves of the lanes).
ORV_INLINE __m256i ToArgb(__m256i v, PixelFormat f) {
  switch (f) {
    case PixelFormat::Xrgb8888:
      return _mm256_or_si256(v, _mm256_set1_epi32(int(0xFF000000u)));
    case PixelFormat::Rgb565:
      return From565(v);
    case PixelFormat::Argb1555: {
      const __m256i a = _mm256_and_si256(_mm256_srai_epi32(_mm256_slli_epi32(v, 16), 31),
                                         _mm256_set1_epi32(int(0xFF000000u)));
      return _mm256_or_si256(_mm256_or_si256(a, _mm256_slli_epi32(Widen5(v, 10), 16)),
                             _mm256_or_si256(_mm256_slli_epi32(Widen5(v, 5), 8), Widen5(v, 0)));
    }
    case PixelFormat::Argb4444: {
      // Each nibble n becomes n x 17: the nibble in both halves of its byte.
      const __m256i n = _mm256_and_si256(v, _mm256_set1_epi32(0xFFFF));
      const __m256i spread = _mm256_or_si256(
          _mm256_or_si256(_mm256_and_si256(n, _mm256_set1_epi32(0xF)),
                          _mm256_slli_epi32(_mm256_and_si256(n, _mm256_set1_epi32(0xF0)), 4)),
          _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(n, _mm256_set1_epi32(0xF00)), 8),
                          _mm256_slli_epi32(_mm256_and_si256(n, _mm256_set1_epi32(0xF000)), 12)));
      return _mm256_or_si256(spread, _mm256_slli_epi32(spread, 4));
    }
    case PixelFormat::Argb8888:
      break;
  }
  return v;
}

// The four texels of each pixel's linear filter (or the one of point sampling), as 0xAARRGGBB.
template <int TexelBytes>
ORV_INLINE void FetchTaps(const uint8_t* base, PixelFormat format, int w, __m256i x0, __m256i x1,
                          __m256i r0, __m256i r1, __m256i& t00, __m256i& t10, __m256i& t01,
                          __m256i& t11) {
  constexpr int kShift = TexelBytes == 4 ? 2 : 1;
  const __m256i c0 = _mm256_slli_epi32(x0, kShift), c1 = _mm256_slli_epi32(x1, kShift);
  const __m256i o00 = _mm256_add_epi32(r0, c0), o01 = _mm256_add_epi32(r1, c0);
  const __m256i lastColumn = _mm256_cmpeq_epi32(x0, _mm256_set1_epi32(w - 1));
  const bool pairs = w > 1 && _mm256_testz_si256(lastColumn, lastColumn);
  if constexpr (TexelBytes == 4) {
    if (pairs) [[likely]] {
      FetchPairs8(base, o00, t00, t10);
      FetchPairs8(base, o01, t01, t11);
    } else {
      t00 = Fetch8(base, o00);
      t10 = Fetch8(base, _mm256_add_epi32(r0, c1));
      t01 = Fetch8(base, o01);
      t11 = Fetch8(base, _mm256_add_epi32(r1, c1));
    }
  } else {
    if (pairs) [[likely]] {
      // A texel and the one after it in one 32-bit load.
      const __m256i top = Fetch8(base, o00), bottom = Fetch8(base, o01);
      t00 = top, t10 = _mm256_srli_epi32(top, 16);
      t01 = bottom, t11 = _mm256_srli_epi32(bottom, 16);
    } else {
      t00 = Fetch8Narrow(base, o00);
      t10 = Fetch8Narrow(base, _mm256_add_epi32(r0, c1));
      t01 = Fetch8Narrow(base, o01);
      t11 = Fetch8Narrow(base, _mm256_add_epi32(r1, c1));
    }
  }
  if (format != PixelFormat::Argb8888) {
    t00 = ToArgb(t00, format), t10 = ToArgb(t10, format);
    t01 = ToArgb(t01, format), t11 = ToArgb(t11, format);
  }
}

// The four texels of eight pixels that share their texture rows and whose left texels lie
// within eight columns of each other (so, magnified or about one texel a pixel): each row's
// texels come from two overlapping loads of eight, picked out lane by lane. False, with
// nothing read, where the columns lie further apart. Needs a texture at least nine texels
// wide.
// The leftmost of eight wrapped columns.
ORV_INLINE int Leftmost(__m256i x0) {
  __m256i least = _mm256_min_epu32(x0, _mm256_permute2x128_si256(x0, x0, 1));
  least = _mm256_min_epu32(least, _mm256_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
  least = _mm256_min_epu32(least, _mm256_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm256_cvtsi256_si32(least);
}

// `first`: the leftmost column, or a guess at it (0..w-1) that the lanes then check.
template <int TexelBytes>
ORV_INLINE bool FetchWindow(const uint8_t* row0, const uint8_t* row1, int w, __m256i x0, int first,
                            PixelFormat format, __m256i& t00, __m256i& t10, __m256i& t01,
                            __m256i& t11) {
  // The window starts at the leftmost texel, or early enough to hold the ninth texel in the
  // row; a lane outside 0..7 (its column, or the next, beyond the window) fails.
  const int start = first < w - 9 ? first : w - 9;
  const __m256i index = _mm256_sub_epi32(x0, _mm256_set1_epi32(start));
  auto window = [&](const uint8_t* p) [[gnu::always_inline]] {
    if constexpr (TexelBytes == 4)
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    else
      return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  };
  if (_mm256_testz_si256(index, _mm256_set1_epi32(~7))) [[likely]] {
    const ptrdiff_t at = ptrdiff_t(start) * TexelBytes;
    t00 = _mm256_permutevar8x32_epi32(window(row0 + at), index);
    t10 = _mm256_permutevar8x32_epi32(window(row0 + at + TexelBytes), index);
    t01 = _mm256_permutevar8x32_epi32(window(row1 + at), index);
    t11 = _mm256_permutevar8x32_epi32(window(row1 + at + TexelBytes), index);
  } else {
    // Across the wrap of a repeating texture (a quad's edge pixels reach a texel beyond the
    // texture's side): the columns lie among the last eight and the first eight, each window
    // read once and the lanes taking theirs from one or the other (narrower textures than
    // sixteen have columns in both; either window holds the same texel for them).
    const __m256i x1 = Next8(x0, w);
    const __m256i tail = _mm256_set1_epi32(w - 9);  // columns above it: the last eight
    const __m256i fromEnd0 = _mm256_cmpgt_epi32(x0, tail), fromEnd1 = _mm256_cmpgt_epi32(x1, tail);
    // Every column is among the last eight or below eight.
    const __m256i low = _mm256_set1_epi32(~7);
    const __m256i stray0 = _mm256_andnot_si256(fromEnd0, _mm256_and_si256(x0, low));
    const __m256i stray1 = _mm256_andnot_si256(fromEnd1, _mm256_and_si256(x1, low));
    if (!_mm256_testz_si256(_mm256_or_si256(stray0, stray1), _mm256_or_si256(stray0, stray1)))
      return false;
    // The last eight's lanes are numbered from w - 8; only their low three bits count.
    const __m256i end0 = _mm256_sub_epi32(x0, _mm256_set1_epi32(w - 8));
    const __m256i end1 = _mm256_sub_epi32(x1, _mm256_set1_epi32(w - 8));
    const ptrdiff_t last = ptrdiff_t(w - 8) * TexelBytes;
    auto pick = [&](const uint8_t* row, __m256i column, __m256i fromEnd,
                    __m256i end) [[gnu::always_inline]] {
      return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(window(row), column),
                                _mm256_permutevar8x32_epi32(window(row + last), end), fromEnd);
    };
    t00 = pick(row0, x0, fromEnd0, end0);
    t10 = pick(row0, x1, fromEnd1, end1);
    t01 = pick(row1, x0, fromEnd0, end0);
    t11 = pick(row1, x1, fromEnd1, end1);
  }
  if (format != PixelFormat::Argb8888) {
    t00 = ToArgb(t00, format), t10 = ToArgb(t10, format);
    t01 = ToArgb(t01, format), t11 = ToArgb(t11, format);
  }
  return true;
}

// Eight pixels of 0xAARRGGBB as 5-6-5, dithered by their thresholds (null: not dithered),
// in the low halves of 32-bit lanes.
ORV_INLINE __m256i To565(__m256i v, const uint16_t* thresholds) {
  if (!thresholds)
    return _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), _mm256_set1_epi32(0xF800)),
                        _mm256_and_si256(_mm256_srli_epi32(v, 5), _mm256_set1_epi32(0x07E0))),
        _mm256_and_si256(_mm256_srli_epi32(v, 3), _mm256_set1_epi32(0x001F)));
  const __m256i threshold =
      _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(thresholds)));
  const __m256i byte = _mm256_set1_epi32(255);
  // DitherChannel: (c - (c >> bits) + (threshold >> (bits - 4))) >> (8 - bits).
  auto channel = [&](int shift, int bits) {
    const __m256i c = _mm256_and_si256(_mm256_srli_epi32(v, shift), byte);
    const __m256i level = _mm256_sub_epi32(c, _mm256_srli_epi32(c, bits));
    return _mm256_srli_epi32(_mm256_add_epi32(level, _mm256_srli_epi32(threshold, bits - 4)),
                             8 - bits);
  };
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi32(channel(16, 5), 11), _mm256_slli_epi32(channel(8, 6), 5)),
      channel(0, 5));
}

// The tap of pixel `index` of a perspective-correct span from the steps, as the stage loops
// take it: q and u * q summed one pixel after the other, then their quotient.
int ExactPerspectiveTap(const AffineSpan& span, const PerspectiveAxis& a, int index, bool linear,
                        Steps& steps) {
  steps.To(index, span.dq, a.dq);
  return ExactTap(steps.uq, steps.q != 0 ? 1.0 / steps.q : 0, a.size, linear);
}

// Four pixels' taps of one axis from first + i x slope in double; `near` gathers the lanes
// within the margin of a whole number.
ORV_INLINE __m128i PerspectiveTaps4(const PerspectiveAxis& a, __m256d index, __m256d reciprocal,
                                    bool linear, int& near) {
  const __m256d uq =
      _mm256_add_pd(_mm256_set1_pd(a.q0), _mm256_mul_pd(index, _mm256_set1_pd(a.dq)));
  __m256d t = _mm256_mul_pd(_mm256_mul_pd(uq, reciprocal), _mm256_set1_pd(double(a.size)));
  if (linear) t = _mm256_mul_pd(_mm256_sub_pd(t, _mm256_set1_pd(0.5)), _mm256_set1_pd(256.0));
  const __m256d whole = _mm256_floor_pd(t), fraction = _mm256_sub_pd(t, whole);
  const __m256d m = _mm256_set1_pd(a.margin);
  near = _mm256_movemask_pd(
      _mm256_or_pd(_mm256_cmp_pd(fraction, m, _CMP_LT_OQ),
                   _mm256_cmp_pd(fraction, _mm256_sub_pd(_mm256_set1_pd(1.0), m), _CMP_GE_OQ)));
  return _mm256_cvttpd_epi32(whole);
}

// Eight pixels' taps of both axes of a perspective-correct span, from pixel `index` on.
ORV_INLINE void PerspectiveTaps(const AffineSpan& span, int index, int valid, bool linear,
                                Steps& stepsU, Steps& stepsV, __m256i& tu, __m256i& tv) {
  const __m256d first = _mm256_add_pd(_mm256_set1_pd(double(index)), _mm256_setr_pd(0, 1, 2, 3));
  const __m256d second = _mm256_add_pd(first, _mm256_set1_pd(4.0));
  const __m256d q0 = _mm256_set1_pd(span.q0), dq = _mm256_set1_pd(span.dq),
                one = _mm256_set1_pd(1.0);
  const __m256d r0 = _mm256_div_pd(one, _mm256_add_pd(q0, _mm256_mul_pd(first, dq)));
  const __m256d r1 = _mm256_div_pd(one, _mm256_add_pd(q0, _mm256_mul_pd(second, dq)));
  int nu0 = 0, nu1 = 0, nv0 = 0, nv1 = 0;
  // An axis that does not change along the span has its first pixel's tap throughout.
  if (span.pu.constant)
    tu = _mm256_set1_epi32(span.pu.tap);
  else
    tu = _mm256_setr_m128i(PerspectiveTaps4(span.pu, first, r0, linear, nu0),
                           PerspectiveTaps4(span.pu, second, r1, linear, nu1));
  if (span.pv.constant)
    tv = _mm256_set1_epi32(span.pv.tap);
  else
    tv = _mm256_setr_m128i(PerspectiveTaps4(span.pv, first, r0, linear, nv0),
                           PerspectiveTaps4(span.pv, second, r1, linear, nv1));
  const int lanes = (1 << valid) - 1;
  int nearU = (nu0 | nu1 << 4) & lanes, nearV = (nv0 | nv1 << 4) & lanes;
  if (nearU | nearV) [[unlikely]] {
    alignas(32) int32_t u[8], v[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(u), tu);
    _mm256_store_si256(reinterpret_cast<__m256i*>(v), tv);
    for (; nearU; nearU &= nearU - 1) {
      const int j = __builtin_ctz(unsigned(nearU));
      u[j] = ExactPerspectiveTap(span, span.pu, index + j, linear, stepsU);
    }
    for (; nearV; nearV &= nearV - 1) {
      const int j = __builtin_ctz(unsigned(nearV));
      v[j] = ExactPerspectiveTap(span, span.pv, index + j, linear, stepsV);
    }
    tu = _mm256_load_si256(reinterpret_cast<const __m256i*>(u));
    tv = _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
  }
}

template <int TargetBytes, int TexelBytes, bool Linear, bool Perspective, bool Blend, BlendFactor S,
          BlendFactor D>
// `uStart`, `vStart`: the first taps of the row drawn (affine spans).
// `from`: the first pixel drawn (a multiple of 8; those before it are drawn already).
ORV_INLINE void PassRow(const SpanTriangle& t, const AffineSpan& span, int64_t uStart,
                        int64_t vStart, int offset, int n, const Chunk& k, uint8_t* target,
                        bool masked, const uint16_t (*ditherRow)[8], int from) {
  const Texture& tex = t.texture;
  const PixelFormat format = tex.format;
  const int w = tex.width, h = tex.height;
  const bool pow2w = (w & (w - 1)) == 0, pow2h = (h & (h - 1)) == 0;
  const __m256i pitch = _mm256_set1_epi32(tex.pitch);
  const uint8_t* base = tex.pixels;
  AxisLanes lu{}, lv{};
  if constexpr (!Perspective)
    lu = LanesOf(span.u, uStart, offset + from), lv = LanesOf(span.v, vStart, offset + from);
  Steps stepsU, stepsV, secondU, secondV;
  int split = 0;
  if constexpr (Perspective) {
    stepsU.q = stepsV.q = span.q0;
    stepsU.uq = span.pu.q0, stepsV.uq = span.pv.q0;
  } else {
    stepsU.q = stepsV.q = secondU.q = secondV.q = 0;
    stepsU.uq = span.u.q0, stepsV.uq = span.v.q0;
    split = span.split;
    secondU.index = secondV.index = split;
    secondU.uq = span.uq2, secondV.uq = span.vq2;
  }
  const __m256i zero = _mm256_setzero_si256(), full = Splat(256);
  // The alpha lane of each pixel, and the bytes that copy a pixel's alpha to its four lanes.
  const __m256i alphaLane = _mm256_set1_epi64x(int64_t(0x00FF) << 48);
  const __m256i alphaCopy =
      _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6,
                       7, 14, 15, 14, 15, 14, 15, 14, 15);
  const __m256i colourBytes = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i keptAlpha = _mm256_set1_epi32(int(0xFF000000u & k.alphaKeep));
  const bool dither = TargetBytes == 2 && t.dither;
  const AffineTriangle& tri = *span.triangle;
  const bool constant = tri.constantColour, specular = t.specular;
  __m256i modLow = Load256(tri.colour[0]), modHigh = Load256(tri.colour[1]);
  __m256i specLow = Load256(tri.specular[0]), specHigh = Load256(tri.specular[1]);
  // A span along which the texture's row does not change (an upright quad) has one pair of
  // rows and one vertical weight throughout, set up once here.
  bool level = false;
  __m256i levelTap = zero, levelWeight = zero, levelInverse = zero;
  const uint8_t *levelTop = base, *levelBottom = base;
  if constexpr (Linear && !Perspective) {
    level = span.v.step == 0 && span.v.margin == 0 && w >= 9;
    if (level) {
      const int tap = int(vStart >> 32), row = WrapIndex(tap >> 8, h);
      levelTap = _mm256_set1_epi32(tap);
      levelWeight = Splat(tap & 255);
      levelInverse = Splat(256 - (tap & 255));
      levelTop = base + ptrdiff_t(row) * tex.pitch;
      levelBottom = row + 1 == h ? base : levelTop + tex.pitch;
    }
  }
  for (int i = from; i < n; i += 8) {
    const int valid = n - i < 8 ? n - i : 8;
    __m256i tu, tv;
    if constexpr (Perspective) {
      PerspectiveTaps(span, offset + i, valid, Linear, stepsU, stepsV, tu, tv);
    } else {
      tu = Taps(lu, span.u, span.invQ, offset + i, valid, Linear, split, stepsU, secondU);
      tv = level ? levelTap
                 : Taps(lv, span.v, span.invQ, offset + i, valid, Linear, split, stepsV, secondV);
    }
    __m256i low, high;
    if constexpr (Linear) {
      const __m256i x0 = Wrap8(_mm256_srai_epi32(tu, 8), w, pow2w);
      const __m256i y0 = Wrap8(_mm256_srai_epi32(tv, 8), h, pow2h);
      __m256i t00, t10, t01, t11;
      // Pixels of one row pair (the texture level along the span, or nearly so) read it as
      // windows; others texel by texel.
      bool windowed = false;
      if (level) {
        // The leftmost column is that of the first or the last pixel's tap, wrapped, unless
        // the texture's side lies between them: worked out from the fixed-point taps, beside
        // the lanes (the lanes check it).
        int first;
        if (pow2w) {
          const int64_t at = uStart + int64_t(offset + i) * span.u.step;
          const int a = int(at >> 32) >> 8, b = int((at + 7 * span.u.step) >> 32) >> 8;
          first = (a < b ? a : b) & (w - 1);
        } else {
          first = Leftmost(x0);
        }
        windowed = FetchWindow<TexelBytes>(levelTop, levelBottom, w, x0, first, format, t00, t10,
                                           t01, t11);
      } else if (w >= 9) {
        const int row = _mm256_cvtsi256_si32(y0);
        const __m256i same = _mm256_cmpeq_epi32(y0, _mm256_set1_epi32(row));
        if (_mm256_movemask_epi8(same) == -1) {
          const uint8_t* top = base + ptrdiff_t(row) * tex.pitch;
          const uint8_t* bottom = row + 1 == h ? base : top + tex.pitch;
          windowed =
              FetchWindow<TexelBytes>(top, bottom, w, x0, Leftmost(x0), format, t00, t10, t01, t11);
        }
      }
      if (!windowed) {
        const __m256i x1 = Next8(x0, w), y1 = Next8(y0, h);
        const __m256i r0 = _mm256_mullo_epi32(y0, pitch), r1 = _mm256_mullo_epi32(y1, pitch);
        FetchTaps<TexelBytes>(base, format, w, x0, x1, r0, r1, t00, t10, t01, t11);
      }
      // The weights are the taps' low bytes.
      auto filter = [&](bool lowHalf) [[gnu::always_inline]] {
        auto unpack = [&](__m256i v) [[gnu::always_inline]] {
          return lowHalf ? _mm256_unpacklo_epi8(v, zero) : _mm256_unpackhi_epi8(v, zero);
        };
        const __m256i sx = Spread(tu, lowHalf);
        const __m256i sy = level ? levelWeight : Spread(tv, lowHalf);
        const __m256i ix = _mm256_sub_epi16(full, sx);
        const __m256i iy = level ? levelInverse : _mm256_sub_epi16(full, sy);
        const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(unpack(t00), ix),
                                             _mm256_mullo_epi16(unpack(t10), sx));
        const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(unpack(t01), ix),
                                                _mm256_mullo_epi16(unpack(t11), sx));
        return LerpRows(top, bottom, iy, sy);
      };
      low = filter(true);
      high = filter(false);
    } else {
      const __m256i x = Wrap8(tu, w, pow2w), y = Wrap8(tv, h, pow2h);
      const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y, pitch),
                                          _mm256_slli_epi32(x, TexelBytes == 4 ? 2 : 1));
      __m256i texel = TexelBytes == 4 ? Fetch8(base, at) : Fetch8Narrow(base, at);
      if (format != PixelFormat::Argb8888) texel = ToArgb(texel, format);
      low = _mm256_unpacklo_epi8(texel, zero);
      high = _mm256_unpackhi_epi8(texel, zero);
    }
    // The diffuse colour, then the specular.
    if (!constant) {
      Interleave(k.mb + i, k.mg + i, k.mr + i, k.ma + i, modLow, modHigh);
      if (t.alphaOnly)
        modLow = _mm256_or_si256(modLow, alphaLane), modHigh = _mm256_or_si256(modHigh, alphaLane);
    }
    if (!tri.whiteColour) {
      low = MulDiv255(low, modLow);
      high = MulDiv255(high, modHigh);
    }
    if (specular) {
      if (!constant)
        Interleave(reinterpret_cast<const uint16_t*>(k.sb + i),
                   reinterpret_cast<const uint16_t*>(k.sg + i),
                   reinterpret_cast<const uint16_t*>(k.sr + i), kNoAlpha, specLow, specHigh);
      const __m256i top = Splat(255);
      low = _mm256_min_epi16(_mm256_max_epi16(_mm256_adds_epi16(low, specLow), zero), top);
      high = _mm256_min_epi16(_mm256_max_epi16(_mm256_adds_epi16(high, specHigh), zero), top);
    }
    constexpr int kGroupBytes = 8 * TargetBytes;
    uint8_t* p = target + ptrdiff_t(i) * TargetBytes;
    // A group past the span's end keeps the pixels after it as they were: it writes back
    // what it read there, or, at the very end of the target, goes through a copy.
    alignas(32) uint8_t part[32];
    const bool copy = valid < 8 && p + kGroupBytes > t.pixelsEnd;
    if (copy) [[unlikely]] {
      __builtin_memcpy(part, p, size_t(valid) * TargetBytes);
      p = part;
    }
    // The target's pixels as they are, and as 0xAARRGGBB (16-bit ones read opaque).
    __m256i old, oldArgb;
    if constexpr (TargetBytes == 4) {
      old = oldArgb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    } else {
      old = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
      oldArgb = From565(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(old)));
    }
    __m256i v;
    if constexpr (Blend) {
      const __m256i oldLow = _mm256_unpacklo_epi8(oldArgb, zero),
                    oldHigh = _mm256_unpackhi_epi8(oldArgb, zero);
      low = Mix<S, D>(low, oldLow, _mm256_shuffle_epi8(low, alphaCopy));
      high = Mix<S, D>(high, oldHigh, _mm256_shuffle_epi8(high, alphaCopy));
      v = _mm256_and_si256(_mm256_packus_epi16(low, high), colourBytes);
      v = _mm256_or_si256(v, _mm256_and_si256(oldArgb, keptAlpha));
    } else {
      v = _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(low, high), colourBytes), keptAlpha);
    }
    // Pixels that failed the depth test, and those past the span, keep what they held.
    __m256i keep = zero;
    const bool keeps = valid < 8 || masked;
    if (valid < 8)
      keep = _mm256_cmpgt_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                _mm256_set1_epi32(valid - 1));
    if (masked) {
      const __m128i passed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k.mask + i));
      keep = _mm256_or_si256(keep, _mm256_cmpeq_epi32(_mm256_cvtepu8_epi32(passed), zero));
    }
    if constexpr (TargetBytes == 4) {
      if (keeps) v = _mm256_blendv_epi8(v, old, keep);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
      const uint16_t* thresholds = dither ? ditherRow[(k.x + i) & 3] : nullptr;
      const __m256i packed = _mm256_permute4x64_epi64(
          _mm256_packus_epi32(To565(v, thresholds), To565(v, thresholds)), _MM_SHUFFLE(3, 1, 2, 0));
      const __m256i keep16 =
          _mm256_permute4x64_epi64(_mm256_packs_epi32(keep, keep), _MM_SHUFFLE(3, 1, 2, 0));
      const __m128i out =
          _mm_blendv_epi8(_mm256_castsi256_si128(packed), _mm256_castsi256_si128(old),
                          _mm256_castsi256_si128(keep16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
    }
    if (copy) [[unlikely]]
      __builtin_memcpy(target + ptrdiff_t(i) * TargetBytes, part, size_t(valid) * TargetBytes);
  }
}

// The sixteen texels about a repeating texture's side, in one row of a texture narrower than
// eight: entry k is texel k - 8, wrapped, so that a window of nine that crosses the side
// reads them one after the other.
template <int TexelBytes>
ORV_INLINE void FillSeam(const uint8_t* row, int w, uint8_t* seam) {
  for (int j = 0; j < 16; ++j)
    __builtin_memcpy(seam + j * TexelBytes, row + ptrdiff_t(WrapIndex(j - 8, w)) * TexelBytes,
                     TexelBytes);
}

// The level loop's constants, made once a row and hidden from constant folding: left to
// itself the compiler rebuilds each from a general register in every group (three
// instructions each), where a register, or a memory operand once spilled, costs nothing.
struct Held {
  __m256i one, rounding, most, bias, flip, inverse, colourBytes, by257;
};
ORV_INLINE __m256i Opaque(__m256i v) {
  asm("" : "+x"(v));
  return v;
}
ORV_INLINE Held MakeHeld() {
  return {Opaque(Splat(1)),
          Opaque(Splat(127)),
          Opaque(Splat(255)),
          Opaque(Splat(128)),
          Opaque(_mm256_set1_epi8(char(0x80))),
          Opaque(_mm256_set1_epi16(0x00FF)),
          Opaque(_mm256_set1_epi32(0x00FFFFFF)),
          Opaque(Splat(257))};
}

// Mix over the held constants.
template <BlendFactor F>
ORV_INLINE __m256i HeldFactorOf(__m256i srcAlpha, __m256i dst, const Held& c) {
  if constexpr (F == BlendFactor::One) return c.most;
  if constexpr (F == BlendFactor::InvSrcAlpha) return _mm256_sub_epi16(c.most, srcAlpha);
  if constexpr (F == BlendFactor::InvDestColor) return _mm256_sub_epi16(c.most, dst);
  return FactorOf<F>(srcAlpha, dst);
}
// Blends whose sums never reach past 127 + 255 x 255 (one factor, or a factor and its
// inverse): for those the rounding division (x + 1 + x / 256) / 256 is (x + 1) x 257 / 65536,
// and the sum's 127 and the 1 are added as one.
template <BlendFactor S, BlendFactor D>
constexpr bool kBoundedBlend = S == BlendFactor::Zero || D == BlendFactor::Zero ||
                               (S == BlendFactor::SrcAlpha && D == BlendFactor::InvSrcAlpha);

template <BlendFactor S, BlendFactor D>
ORV_INLINE __m256i HeldMix(__m256i s, __m256i t, __m256i srcAlpha, const Held& c) {
  if constexpr (kBoundedBlend<S, D>) {
    __m256i sum = c.bias;
    if constexpr (S != BlendFactor::Zero)
      sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(s, HeldFactorOf<S>(srcAlpha, t, c)));
    if constexpr (D != BlendFactor::Zero)
      sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(t, HeldFactorOf<D>(srcAlpha, t, c)));
    return _mm256_mulhi_epu16(sum, c.by257);
  }
  __m256i sum = c.rounding;
  if constexpr (S != BlendFactor::Zero)
    sum = _mm256_adds_epu16(sum, _mm256_mullo_epi16(s, HeldFactorOf<S>(srcAlpha, t, c)));
  if constexpr (D != BlendFactor::Zero)
    sum = _mm256_adds_epu16(sum, _mm256_mullo_epi16(t, HeldFactorOf<D>(srcAlpha, t, c)));
  const __m256i r = _mm256_adds_epu16(_mm256_adds_epu16(sum, c.one), _mm256_srli_epi16(sum, 8));
  return _mm256_srli_epi16(r, 8);
}

// The bilinear filter of one row pair as the stage loops round it, with fewer
// multiplications, for pixels 0, 1, 4, 5 (`LowHalf`) or 2, 3, 6, 7: the sums
// t0 x (256 - wx) + t1 x wx along each texture row (t - 128 in signed bytes against 255 - wx
// and wx, plus t0: the sum less 32640), then (top x (256 - wy) + bottom x wy + 32768) >> 16
// from those in one multiply-add of 16-bit pairs: the 32640 x 256 left out and the 32768
// come to 128 x 65536, which the colour stage adds back after the shift.

// The weights' bytes, 255 - wx for the left texel and wx for the right, four times a pixel.
template <bool LowHalf>
ORV_INLINE __m256i WeightsX(__m256i tu, const Held& c) {
  const __m256i pick =
      LowHalf ? _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0,
                                 0, 0, 4, 4, 4, 4, 4, 4, 4, 4)
              : _mm256_setr_epi8(8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12, 8, 8, 8, 8,
                                 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12);
  return _mm256_xor_si256(_mm256_shuffle_epi8(tu, pick), c.inverse);
}

// A texture row's sums less 32640; `s0`, `s1`: the texels less 128 (their top bits flipped).
template <bool LowHalf>
ORV_INLINE __m256i RowSums(__m256i t0, __m256i s0, __m256i s1, __m256i wx) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_add_epi16(
      _mm256_maddubs_epi16(wx,
                           LowHalf ? _mm256_unpacklo_epi8(s0, s1) : _mm256_unpackhi_epi8(s0, s1)),
      LowHalf ? _mm256_unpacklo_epi8(t0, zero) : _mm256_unpackhi_epi8(t0, zero));
}

// Both rows' sums of a half to its filtered channels less 128 (see FinishGroup); `weights`:
// 256 - wy and wy as the 16-bit halves of each 32-bit lane.
ORV_INLINE __m256i Vertical(__m256i top, __m256i bottom, __m256i weights) {
  const __m256i first = _mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), weights);
  const __m256i second = _mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), weights);
  return _mm256_packs_epi32(_mm256_srai_epi32(first, 16), _mm256_srai_epi32(second, 16));
}

// One texture row's sums of a group, both halves.
ORV_INLINE void BothRowSums(__m256i t0, __m256i t1, __m256i wxLow, __m256i wxHigh, const Held& c,
                            __m256i& low, __m256i& high) {
  const __m256i s0 = _mm256_xor_si256(t0, c.flip), s1 = _mm256_xor_si256(t1, c.flip);
  low = RowSums<true>(t0, s0, s1, wxLow);
  high = RowSums<false>(t0, s0, s1, wxHigh);
}

template <int TexelBytes>
ORV_INLINE __m256i Window(const uint8_t* p) {
  if constexpr (TexelBytes == 4)
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  else
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The left and right texels of a group's eight pixels in one texture row, from the group's
// leftmost column (wrapped) and each pixel's column less the leftmost (`index`, 0..7): two
// windows of eight straight out of the row or, across a repeating texture's side, out of its
// two ends, each lane taking its texel from the last eight or the first eight by where it
// falls among the sixteen about the side. (Read from a buffer instead, the windows would wait
// for the stores that filled it.) Textures narrower than eight read `seam` instead: the
// sixteen texels about the side, entry k texel k - 8 wrapped.
template <int TexelBytes>
ORV_INLINE void RowTexels(const uint8_t* row, int w, int column, __m256i index, const uint8_t* seam,
                          __m256i& t0, __m256i& t1) {
  if (column <= w - 9) [[likely]] {
    const uint8_t* from = row + ptrdiff_t(column) * TexelBytes;
    t0 = _mm256_permutevar8x32_epi32(Window<TexelBytes>(from), index);
    t1 = _mm256_permutevar8x32_epi32(Window<TexelBytes>(from + TexelBytes), index);
  } else if (w >= 8) {
    const __m256i seven = _mm256_set1_epi32(7);
    const __m256i left = _mm256_add_epi32(index, _mm256_set1_epi32(column - (w - 8)));
    const __m256i right = _mm256_add_epi32(left, _mm256_set1_epi32(1));
    const __m256i tail = Window<TexelBytes>(row + ptrdiff_t(w - 8) * TexelBytes);
    const __m256i head = Window<TexelBytes>(row);
    t0 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(tail, left),
                            _mm256_permutevar8x32_epi32(head, left),
                            _mm256_cmpgt_epi32(left, seven));
    t1 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(tail, right),
                            _mm256_permutevar8x32_epi32(head, right),
                            _mm256_cmpgt_epi32(right, seven));
  } else {
    const uint8_t* from = seam + ptrdiff_t(column - (w - 8)) * TexelBytes;
    t0 = _mm256_permutevar8x32_epi32(Window<TexelBytes>(from), index);
    t1 = _mm256_permutevar8x32_epi32(Window<TexelBytes>(from + TexelBytes), index);
  }
}

// What the level loop keeps from row to row of a span.
struct LevelSetup {
  Held c;
  __m256i keptAlpha, modLow, modHigh, specLow, specHigh;
  __m256i modLow129, modHigh129;  // the colour factors x 128 + 1
  bool white, specular, dither;
  int64_t toLast, step8;  // from a group's first pixel's tap to its last's, and the next's
};

ORV_INLINE void BeginLevel(const SpanTriangle& t, const AffineSpan& span, const Chunk& k,
                           int targetBytes, LevelSetup& ls) {
  const AffineTriangle& tri = *span.triangle;
  ls.c = MakeHeld();
  ls.keptAlpha = _mm256_set1_epi32(int(0xFF000000u & k.alphaKeep));
  ls.modLow = Load256(tri.colour[0]), ls.modHigh = Load256(tri.colour[1]);
  ls.modLow129 = _mm256_add_epi16(_mm256_slli_epi16(ls.modLow, 7), Splat(1));
  ls.modHigh129 = _mm256_add_epi16(_mm256_slli_epi16(ls.modHigh, 7), Splat(1));
  ls.specLow = Load256(tri.specular[0]), ls.specHigh = Load256(tri.specular[1]);
  ls.white = tri.whiteColour, ls.specular = t.specular;
  ls.dither = targetBytes == 2 && t.dither;
  ls.toLast = 7 * span.u.step, ls.step8 = 8 * span.u.step;
}

// A group's filtered channels (less 128) through the colour, the specular sum and the blend
// onto the target's eight pixels at `p` (pixel i of the row); `Plain`: no specular, no depth
// mask.
template <int TargetBytes, bool Blend, BlendFactor S, BlendFactor D, bool Plain>
ORV_INLINE void FinishGroup(const LevelSetup& ls, __m256i low, __m256i high, uint8_t* p,
                            const Chunk& k, int i, bool masked, const uint16_t (*ditherRow)[8]) {
  const Held& c = ls.c;
  const __m256i zero = _mm256_setzero_si256();
  // The channels come less 128: (x + 128) x f + 1 is x x f + (128 x f + 1), and the colour's
  // rounding division of that, (p + 1 + p / 256) / 256, is (p + 1) x 257 / 65536 for products
  // of two bytes.
  if (ls.white) {
    low = _mm256_add_epi16(low, c.bias);
    high = _mm256_add_epi16(high, c.bias);
  } else {
    low = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(low, ls.modLow), ls.modLow129),
                             c.by257);
    high = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(high, ls.modHigh), ls.modHigh129),
                              c.by257);
  }
  if (!Plain && ls.specular) {
    low = _mm256_min_epi16(_mm256_max_epi16(_mm256_adds_epi16(low, ls.specLow), zero), c.most);
    high = _mm256_min_epi16(_mm256_max_epi16(_mm256_adds_epi16(high, ls.specHigh), zero), c.most);
  }
  __m256i old, oldArgb;
  if constexpr (TargetBytes == 4) {
    old = oldArgb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  } else {
    old = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    oldArgb = From565(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(old)));
  }
  __m256i v;
  if constexpr (Blend) {
    const __m256i alphaCopy =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                         6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    low = HeldMix<S, D>(low, _mm256_unpacklo_epi8(oldArgb, zero),
                        _mm256_shuffle_epi8(low, alphaCopy), c);
    high = HeldMix<S, D>(high, _mm256_unpackhi_epi8(oldArgb, zero),
                         _mm256_shuffle_epi8(high, alphaCopy), c);
    v = _mm256_and_si256(_mm256_packus_epi16(low, high), c.colourBytes);
    v = _mm256_or_si256(v, _mm256_and_si256(oldArgb, ls.keptAlpha));
  } else {
    v = _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(low, high), c.colourBytes),
                        ls.keptAlpha);
  }
  // Pixels that failed the depth test keep what they held.
  __m256i keep = zero;
  if (!Plain && masked) {
    const __m128i passed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k.mask + i));
    keep = _mm256_cmpeq_epi32(_mm256_cvtepu8_epi32(passed), zero);
  }
  if constexpr (TargetBytes == 4) {
    if (!Plain && masked) v = _mm256_blendv_epi8(v, old, keep);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  } else {
    const uint16_t* thresholds = ls.dither ? ditherRow[(k.x + i) & 3] : nullptr;
    __m128i out = _mm256_castsi256_si128(_mm256_permute4x64_epi64(
        _mm256_packus_epi32(To565(v, thresholds), To565(v, thresholds)), _MM_SHUFFLE(3, 1, 2, 0)));
    if (!Plain && masked) {
      const __m256i keep16 =
          _mm256_permute4x64_epi64(_mm256_packs_epi32(keep, keep), _MM_SHUFFLE(3, 1, 2, 0));
      out = _mm_blendv_epi8(out, _mm256_castsi256_si128(old), _mm256_castsi256_si128(keep16));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
  }
}

// The rows of a rectangle drawn upright (u the same down it, so every row has the first
// row's taps): each group's columns and weights as the first row found them, and the sums
// along the texture rows last read, which a row shares with the one above where the texture's
// rows repeat (drawn larger) or follow on.
struct RectangleTaps {
  static constexpr int kGroups = kChunk / 8;
  int groups = 0;  // of the first row, drawn by the level loop
  int column[kGroups];
  __m256i index[kGroups], wxLow[kGroups], wxHigh[kGroups];
  int sumsRow[2] = {-1, -1};  // the texture rows whose sums the two slots hold
  __m256i sums[2][kGroups][2];
};

// The texture rows of a level row: the tap's whole part, wrapped, and the one after it.
struct RowPair {
  int row, next, wy;
  const uint8_t *top, *bottom;
};
ORV_INLINE RowPair RowPairOf(const Texture& tex, int64_t vStart) {
  const int tap = int(vStart >> 32), row = WrapIndex(tap >> 8, tex.height);
  const int next = row + 1 == tex.height ? 0 : row + 1;
  return {row, next, tap & 255, tex.pixels + ptrdiff_t(row) * tex.pitch,
          tex.pixels + ptrdiff_t(next) * tex.pitch};
}

// The whole groups of eight of a row along which the texture's row does not change (v is
// the same at every pixel, as on an upright quad), with taps exact or in no group near a whole
// number, and the colour the same at every pixel: each group's texels come from two windows of
// eight a texture row (see RowTexels). Returns how many pixels it drew: it stops at a group
// whose columns lie further apart (a texture drawn smaller) or whose taps are near a whole
// number, and before the last group when that is not whole; the rest take the row's general
// loop. `lu`: the taps of the row's first group; `at`: its first pixel's. `Plain`: texels of
// 32 bits in the 8-8-8-8 form, a texture at least eight wide and as wide as a power of two,
// taps exact and rising along the row, no depth mask and no specular colour; such rows can
// leave their taps and sums in `record` for the rows under them.
template <int TargetBytes, int TexelBytes, bool Blend, BlendFactor S, BlendFactor D, bool Plain>
ORV_INLINE int LevelRow(const SpanTriangle& t, const LevelSetup& ls, AxisLanes lu, int64_t at,
                        int64_t vStart, int n, const Chunk& k, uint8_t* target, bool masked,
                        const uint16_t (*ditherRow)[8], RectangleTaps* record) {
  const Texture& tex = t.texture;
  const PixelFormat format = tex.format;
  const int w = tex.width;
  const bool pow2w = (w & (w - 1)) == 0;
  const RowPair rows = RowPairOf(tex, vStart);
  const __m256i weights = _mm256_set1_epi32((256 - rows.wy) | rows.wy << 16);
  alignas(32) uint8_t seams[2][16 * TexelBytes];
  const uint8_t *seamTop = nullptr, *seamBottom = nullptr;
  if (!Plain && w < 8) {
    FillSeam<TexelBytes>(rows.top, w, seams[0]);
    FillSeam<TexelBytes>(rows.bottom, w, seams[1]);
    seamTop = seams[0], seamBottom = seams[1];
  }
  const int64_t toLast = ls.toLast, step8 = ls.step8;
  int sideAt = 0;  // a multiple of w: the texture's side below the leftmost column, or above
  const Held& c = ls.c;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i whole = Halves(lu.first, lu.last, true);
    const __m256i columns = _mm256_srai_epi32(whole, 8);
    int leftmost;
    __m256i index;
    if constexpr (Plain) {
      // The first pixel's.
      leftmost = _mm256_cvtsi256_si32(columns);
      index = _mm256_sub_epi32(columns, _mm256_broadcastd_epi32(_mm256_castsi256_si128(columns)));
    } else {
      if (lu.margin && NearWhole(Halves(lu.first, lu.last, false), lu.margin)) break;
      const int a = int(at >> 32) >> 8, b = int((at + toLast) >> 32) >> 8;
      leftmost = a < b ? a : b;
      index = _mm256_sub_epi32(columns, _mm256_set1_epi32(leftmost));
      at += step8;
    }
    if (!_mm256_testz_si256(index, _mm256_set1_epi32(~7))) break;
    // The leftmost column wrapped into the texture.
    int column;
    if (Plain || pow2w) {
      column = leftmost & (w - 1);
    } else {
      column = leftmost - sideAt;
      if (unsigned(column) >= unsigned(w))
        column = WrapIndex(leftmost, w), sideAt = leftmost - column;
    }
    __m256i t00, t10, t01, t11;
    RowTexels<TexelBytes>(rows.top, w, column, index, seamTop, t00, t10);
    RowTexels<TexelBytes>(rows.bottom, w, column, index, seamBottom, t01, t11);
    if (!Plain && format != PixelFormat::Argb8888) {
      t00 = ToArgb(t00, format), t10 = ToArgb(t10, format);
      t01 = ToArgb(t01, format), t11 = ToArgb(t11, format);
    }
    lu.first = _mm256_add_epi64(lu.first, lu.step8);
    lu.last = _mm256_add_epi64(lu.last, lu.step8);
    const __m256i wxLow = WeightsX<true>(whole, c), wxHigh = WeightsX<false>(whole, c);
    __m256i topLow, topHigh, bottomLow, bottomHigh;
    BothRowSums(t00, t10, wxLow, wxHigh, c, topLow, topHigh);
    BothRowSums(t01, t11, wxLow, wxHigh, c, bottomLow, bottomHigh);
    if constexpr (Plain) {
      if (record) {
        const int g = i / 8;
        record->column[g] = column;
        record->index[g] = index, record->wxLow[g] = wxLow, record->wxHigh[g] = wxHigh;
        record->sums[0][g][0] = topLow, record->sums[0][g][1] = topHigh;
        record->sums[1][g][0] = bottomLow, record->sums[1][g][1] = bottomHigh;
      }
    }
    FinishGroup<TargetBytes, Blend, S, D, Plain>(
        ls, Vertical(topLow, bottomLow, weights), Vertical(topHigh, bottomHigh, weights),
        target + ptrdiff_t(i) * TargetBytes, k, i, masked, ditherRow);
  }
  if constexpr (Plain) {
    if (record) {
      record->groups = i / 8;
      record->sumsRow[0] = rows.row, record->sumsRow[1] = rows.next;
    }
  }
  return i;
}

// A row of such a rectangle under its first: its groups drawn from the first row's taps, each
// texture row's sums taken from the row above where it read the same texture row.
template <int TargetBytes, int TexelBytes, bool Blend, BlendFactor S, BlendFactor D>
ORV_INLINE void RectangleRow(const SpanTriangle& t, const LevelSetup& ls, RectangleTaps& rt,
                             int64_t vStart, const Chunk& k, uint8_t* target,
                             const uint16_t (*ditherRow)[8]) {
  const Texture& tex = t.texture;
  const int w = tex.width;
  const RowPair rows = RowPairOf(tex, vStart);
  const __m256i weights = _mm256_set1_epi32((256 - rows.wy) | rows.wy << 16);
  const Held& c = ls.c;
  // Which slot each texture row's sums come from, or go to where they are worked out here
  // (a slot this row does not read).
  int topSlot = rt.sumsRow[0] == rows.row ? 0 : rt.sumsRow[1] == rows.row ? 1 : -1;
  int bottomSlot = rt.sumsRow[0] == rows.next ? 0 : rt.sumsRow[1] == rows.next ? 1 : -1;
  const bool newTop = topSlot < 0, newBottom = bottomSlot < 0;
  if (newTop) topSlot = bottomSlot == 0 ? 1 : 0;
  if (newBottom) bottomSlot = topSlot == 0 ? 1 : 0;
  for (int g = 0; g < rt.groups; ++g) {
    __m256i topLow, topHigh, bottomLow, bottomHigh;
    if (newTop) {
      __m256i t0, t1;
      RowTexels<TexelBytes>(rows.top, w, rt.column[g], rt.index[g], nullptr, t0, t1);
      BothRowSums(t0, t1, rt.wxLow[g], rt.wxHigh[g], c, topLow, topHigh);
      rt.sums[topSlot][g][0] = topLow, rt.sums[topSlot][g][1] = topHigh;
    } else {
      topLow = rt.sums[topSlot][g][0], topHigh = rt.sums[topSlot][g][1];
    }
    if (newBottom) {
      __m256i t0, t1;
      RowTexels<TexelBytes>(rows.bottom, w, rt.column[g], rt.index[g], nullptr, t0, t1);
      BothRowSums(t0, t1, rt.wxLow[g], rt.wxHigh[g], c, bottomLow, bottomHigh);
      rt.sums[bottomSlot][g][0] = bottomLow, rt.sums[bottomSlot][g][1] = bottomHigh;
    } else {
      bottomLow = rt.sums[bottomSlot][g][0], bottomHigh = rt.sums[bottomSlot][g][1];
    }
    FinishGroup<TargetBytes, Blend, S, D, true>(
        ls, Vertical(topLow, bottomLow, weights), Vertical(topHigh, bottomHigh, weights),
        target + ptrdiff_t(g) * 8 * TargetBytes, k, g * 8, false, ditherRow);
  }
  rt.sumsRow[topSlot] = rows.row, rt.sumsRow[bottomSlot] = rows.next;
}

// The dither thresholds of eight pixels of each row modulo 4, by the first one's column
// modulo 4, as the span drawer lays them out for the row it draws.
struct DitherRows {
  uint16_t thresholds[4][4][8];
};
constexpr DitherRows MakeDitherRows() {
  DitherRows rows{};
  for (int y = 0; y < 4; ++y)
    for (int phase = 0; phase < 4; ++phase)
      for (int j = 0; j < 8; ++j) rows.thresholds[y][phase][j] = kDither4x4[y][(phase + j) & 3];
  return rows;
}
constexpr DitherRows kDitherRows = MakeDitherRows();

template <int TargetBytes, int TexelBytes, bool Linear, bool Perspective, bool Blend, BlendFactor S,
          BlendFactor D>
void Pass(const SpanTriangle& t, const AffineSpan& span, int offset, int n, const Chunk& k,
          uint8_t* target, bool masked) {
  // One row, or the rows of a rectangle: each row's taps stepped from the last's, its dither
  // thresholds from the table (the chunk holds those of one row).
  int64_t uStart = 0, vStart = 0;
  if constexpr (!Perspective) uStart = span.u.start, vStart = span.v.start;
  const AffineTriangle& tri = *span.triangle;
  // Rows along which the texture's row stays the same, and their colour, take the level loop
  // as far as it goes.
  const bool level = Linear && !Perspective && span.v.step == 0 && span.v.margin == 0 &&
                     tri.constantColour && n >= 8;
  LevelSetup ls{};
  bool plain = false;
  // An upright rectangle's rows share their taps (see RectangleTaps), a strip of up to a
  // chunk's width at a time.
  RectangleTaps rectangle;
  bool upright = false;
  if (level) {
    const int w = t.texture.width;
    plain = TexelBytes == 4 && t.texture.format == PixelFormat::Argb8888 && w >= 8 &&
            (w & (w - 1)) == 0 && span.u.margin == 0 && span.u.step >= 0 && !masked && !t.specular;
    BeginLevel(t, span, k, TargetBytes, ls);
    upright = plain && span.rows > 1 && span.rowU == 0;
  }
  const int strip = upright ? kChunk : n;
  for (int from = 0; from < n; from += strip) {
    const int to = n - from < strip ? n : from + strip;
    int64_t u = uStart, v = vStart;
    uint8_t* row = target;
    AxisLanes lanes{};
    int64_t at = 0;
    if (level) {
      lanes = LanesOf(span.u, u, offset + from);
      at = u + int64_t(offset + from) * span.u.step;
    }
    const __m256i rowStep = _mm256_set1_epi64x(span.rowU);
    for (int r = 0; r < span.rows; ++r) {
      const uint16_t(*ditherRow)[8] =
          span.rows == 1 ? k.dither : kDitherRows.thresholds[(span.firstRow + r) & 3];
      // (Strips start at multiples of eight, so a pixel's dither column counts from the strip.)
      int drawn = 0;
      if constexpr (Linear && !Perspective) {
        if (level) {
          uint8_t* first = row + ptrdiff_t(from) * TargetBytes;
          if (upright && r > 0) {
            RectangleRow<TargetBytes, TexelBytes, Blend, S, D>(t, ls, rectangle, v, k, first,
                                                               ditherRow);
            drawn = rectangle.groups * 8;
          } else if (plain) {
            drawn = LevelRow<TargetBytes, TexelBytes, Blend, S, D, true>(
                t, ls, lanes, at, v, to - from, k, first, masked, ditherRow,
                upright ? &rectangle : nullptr);
          } else {
            drawn = LevelRow<TargetBytes, TexelBytes, Blend, S, D, false>(
                t, ls, lanes, at, v, to - from, k, first, masked, ditherRow, nullptr);
          }
          lanes.first = _mm256_add_epi64(lanes.first, rowStep);
          lanes.last = _mm256_add_epi64(lanes.last, rowStep);
          at += span.rowU;
        }
      }
      if (from + drawn < to)
        PassRow<TargetBytes, TexelBytes, Linear, Perspective, Blend, S, D>(
            t, span, u, v, offset, to, k, row, masked, ditherRow, from + drawn);
      u += span.rowU;
      v += span.rowV;
      row += t.pitch;
    }
  }
}

template <int TargetBytes, int TexelBytes, bool Linear, bool Perspective>
AffinePassFn ForBlend(const SpanTriangle& t) {
  using F = BlendFactor;
  if (!t.blend) return Pass<TargetBytes, TexelBytes, Linear, Perspective, false, F::One, F::Zero>;
  // The pairs the 3D layer's blend modes use; others take the stage loops.
  if (t.src == F::SrcAlpha && t.dst == F::InvSrcAlpha)
    return Pass<TargetBytes, TexelBytes, Linear, Perspective, true, F::SrcAlpha, F::InvSrcAlpha>;
  if (t.src == F::SrcAlpha && t.dst == F::One)
    return Pass<TargetBytes, TexelBytes, Linear, Perspective, true, F::SrcAlpha, F::One>;
  if (t.src == F::Zero && t.dst == F::InvSrcAlpha)
    return Pass<TargetBytes, TexelBytes, Linear, Perspective, true, F::Zero, F::InvSrcAlpha>;
  if (t.src == F::InvDestColor && t.dst == F::Zero)
    return Pass<TargetBytes, TexelBytes, Linear, Perspective, true, F::InvDestColor, F::Zero>;
  if (t.src == F::DestColor && t.dst == F::SrcAlpha)
    return Pass<TargetBytes, TexelBytes, Linear, Perspective, true, F::DestColor, F::SrcAlpha>;
  return nullptr;
}

template <int TargetBytes, int TexelBytes>
AffinePassFn ForFilter(const SpanTriangle& t) {
  if (t.filter == TextureFilter::Linear)
    return t.affine ? ForBlend<TargetBytes, TexelBytes, true, false>(t)
                    : ForBlend<TargetBytes, TexelBytes, true, true>(t);
  return t.affine ? ForBlend<TargetBytes, TexelBytes, false, false>(t)
                  : ForBlend<TargetBytes, TexelBytes, false, true>(t);
}

void Prepare(const SpanTriangle& t, const Chunk& k, bool constant, AffineTriangle& tri) {
  tri.constantColour = constant;
  __m256i low, high;
  Interleave(k.mb, k.mg, k.mr, k.ma, low, high);
  if (t.alphaOnly) {
    const __m256i alphaLane = _mm256_set1_epi64x(int64_t(0x00FF) << 48);
    low = _mm256_or_si256(low, alphaLane), high = _mm256_or_si256(high, alphaLane);
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(tri.colour[0]), low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(tri.colour[1]), high);
  // Factors of 255 leave the colour as it is (x * 255 / 255 rounds back to x).
  const __m256i all =
      _mm256_and_si256(_mm256_cmpeq_epi16(low, Splat(255)), _mm256_cmpeq_epi16(high, Splat(255)));
  tri.whiteColour = constant && _mm256_movemask_epi8(all) == -1;
  Interleave(reinterpret_cast<const uint16_t*>(k.sb), reinterpret_cast<const uint16_t*>(k.sg),
             reinterpret_cast<const uint16_t*>(k.sr), kNoAlpha, low, high);
  _mm256_store_si256(reinterpret_cast<__m256i*>(tri.specular[0]), low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(tri.specular[1]), high);
}

#pragma GCC pop_options

}  // namespace

void PrepareAffineColours(const SpanTriangle& t, const Chunk& k, bool constant,
                          AffineTriangle& tri) {
  Prepare(t, k, constant, tri);
}

AffinePassFn ChooseAffinePassWide(const SpanTriangle& t) {
  const bool wideTexels = MasksOf(t.texture.format).bitsPerPixel == 32;
  if (t.bytes == 4) return wideTexels ? ForFilter<4, 4>(t) : ForFilter<4, 2>(t);
  return wideTexels ? ForFilter<2, 4>(t) : ForFilter<2, 2>(t);
}

}  // namespace platform::raster
