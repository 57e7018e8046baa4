#pragma once
// The building blocks of the affine textured pass on the 256-bit integer unit: taps, texel
// fetch and conversion, the filter, the colour and blend arithmetic and the 16-bit write,
// eight pixels a step with each pixel's four channels side by side in 16-bit lanes. Only for
// the pass's own file, which runs them behind the run-time check for the wide unit.
#include <immintrin.h>

#include <cstdint>

#include "common/wide_unit.h"
#include "platform/raster3d/raster3d_affine.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_wide.h"

namespace platform::raster::affine_wide {

ORV_WIDE_UNIT_BEGIN

#define ORV_INLINE [[gnu::always_inline]] inline

// The alpha lane of the specular sums, which add nothing to alpha.
inline constexpr uint16_t kNoAlpha[8] = {};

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

// The loops' constants, made once a row and hidden from constant folding: left to itself the
// compiler rebuilds each from a general register in every group (three instructions each),
// where a register, or a memory operand once spilled, costs nothing.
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

// A blend factor of 0..255 per lane (see wide::FactorOf).
template <BlendFactor F>
ORV_INLINE __m256i FactorIn(__m256i srcAlpha, __m256i dst, const Held& c) {
  if constexpr (F == BlendFactor::One) return c.most;
  if constexpr (F == BlendFactor::InvSrcAlpha) return _mm256_sub_epi16(c.most, srcAlpha);
  if constexpr (F == BlendFactor::InvDestColor) return _mm256_sub_epi16(c.most, dst);
  return FactorOf<F>(srcAlpha, dst);
}
// Blends whose sums never reach past 127 + 255 x 255 (one factor, or a factor and its
// inverse): for those the rounding division (x + 1 + x / 256) / 256 is (x + 1) x 257 / 65536
// (as it is for every x up to 65152), and the sum's 127 and the 1 are added as one.
template <BlendFactor S, BlendFactor D>
constexpr bool kBoundedBlend = S == BlendFactor::Zero || D == BlendFactor::Zero ||
                               (S == BlendFactor::SrcAlpha && D == BlendFactor::InvSrcAlpha);

// (s * sf + t * df + 127) / 255 limited to 255, lane for lane.
template <BlendFactor S, BlendFactor D>
ORV_INLINE __m256i Mix(__m256i s, __m256i t, __m256i srcAlpha, const Held& c) {
  if constexpr (kBoundedBlend<S, D>) {
    __m256i sum = c.bias;
    if constexpr (S != BlendFactor::Zero)
      sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(s, FactorIn<S>(srcAlpha, t, c)));
    if constexpr (D != BlendFactor::Zero)
      sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(t, FactorIn<D>(srcAlpha, t, c)));
    return _mm256_mulhi_epu16(sum, c.by257);
  }
  __m256i sum = c.rounding;
  if constexpr (S != BlendFactor::Zero)
    sum = _mm256_adds_epu16(sum, _mm256_mullo_epi16(s, FactorIn<S>(srcAlpha, t, c)));
  if constexpr (D != BlendFactor::Zero)
    sum = _mm256_adds_epu16(sum, _mm256_mullo_epi16(t, FactorIn<D>(srcAlpha, t, c)));
  const __m256i r = _mm256_adds_epu16(_mm256_adds_epu16(sum, c.one), _mm256_srli_epi16(sum, 8));
  return _mm256_srli_epi16(r, 8);
}

// x * y / 255 rounded as the stage loops do, (p + 1 + p / 256) / 256 for the product p of two
// bytes: (p + 1) x 257 / 65536.
ORV_INLINE __m256i MulDiv255(__m256i x, __m256i y, const Held& c) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, y), c.one), c.by257);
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

// A group's eight target pixels at `p` as they are, and as 0xAARRGGBB (16-bit ones read
// opaque).
template <int TargetBytes>
ORV_INLINE void ReadTarget(const uint8_t* p, __m256i& old, __m256i& oldArgb) {
  if constexpr (TargetBytes == 4) {
    old = oldArgb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  } else {
    old = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    oldArgb = From565(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(old)));
  }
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
inline constexpr DitherRows kDitherRows = MakeDitherRows();

ORV_WIDE_UNIT_END

}  // namespace platform::raster::affine_wide
