// The affine textured pass on the 256-bit integer unit: eight pixels a step, each pixel's four
// channels side by side in 16-bit lanes, with the stage loops' integer arithmetic lane for lane
// (the filter's exact 32-bit rounding, the colour's division by 255, the blend's saturating
// sums), so the pixels come out the same.
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "common/wide_unit.h"
#include "platform/raster3d/raster3d_affine.h"
#include "platform/raster3d/raster3d_affine_lanes.h"
#include "platform/raster3d/raster3d_level_rows.h"
#include "platform/raster3d/raster3d_pixels.h"

namespace platform::raster {

namespace {

using namespace affine_wide;

ORV_WIDE_UNIT_BEGIN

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
  const Held c = MakeHeld();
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
      // Eight texels side by side in one texture row (an upright sprite at one texel a pixel)
      // are one load; the lanes say whether they are.
      const int x0 = _mm256_cvtsi256_si32(x), y0 = _mm256_cvtsi256_si32(y);
      const __m256i run =
          _mm256_add_epi32(_mm256_set1_epi32(x0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
      const __m256i apart =
          _mm256_or_si256(_mm256_xor_si256(x, run), _mm256_xor_si256(y, _mm256_set1_epi32(y0)));
      __m256i texel;
      if (x0 <= w - 8 && _mm256_testz_si256(apart, apart)) {
        const uint8_t* p = base + ptrdiff_t(y0) * tex.pitch + ptrdiff_t(x0) * TexelBytes;
        if constexpr (TexelBytes == 4)
          texel = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        else
          texel = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
      } else {
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y, pitch),
                                            _mm256_slli_epi32(x, TexelBytes == 4 ? 2 : 1));
        texel = TexelBytes == 4 ? Fetch8(base, at) : Fetch8Narrow(base, at);
      }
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
      low = MulDiv255(low, modLow, c);
      high = MulDiv255(high, modHigh, c);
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
    __m256i old, oldArgb;
    ReadTarget<TargetBytes>(p, old, oldArgb);
    __m256i v;
    if constexpr (Blend) {
      const __m256i oldLow = _mm256_unpacklo_epi8(oldArgb, zero),
                    oldHigh = _mm256_unpackhi_epi8(oldArgb, zero);
      low = Mix<S, D>(low, oldLow, _mm256_shuffle_epi8(low, alphaCopy), c);
      high = Mix<S, D>(high, oldHigh, _mm256_shuffle_epi8(high, alphaCopy), c);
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
  bool plain = false, upright = false;
  AxisLanes lanes{};
  int64_t at = 0;
  if (level) {
    const int w = t.texture.width;
    plain = TexelBytes == 4 && t.texture.format == PixelFormat::Argb8888 && w >= 8 &&
            (w & (w - 1)) == 0 && span.u.margin == 0 && span.u.step >= 0 && !masked && !t.specular;
    BeginLevel(t, span, k, TargetBytes, ls);
    // An upright rectangle: every row has the first row's taps.
    upright = plain && span.rows > 1 && span.rowU == 0;
    lanes = LanesOf(span.u, uStart, offset);
    at = uStart + int64_t(offset) * span.u.step;
  }
  int uprightDrawn = 0;
  if constexpr (Linear && !Perspective)
    if (upright)
      uprightDrawn = UprightColumns<TargetBytes, TexelBytes, Blend, S, D>(
          t, span, ls, uStart, vStart, offset, n, k, target);
  if (upright && uprightDrawn == n) return;
  const __m256i rowStep = _mm256_set1_epi64x(span.rowU);
  for (int r = 0; r < span.rows; ++r) {
    const uint16_t(*ditherRow)[8] =
        span.rows == 1 ? k.dither : kDitherRows.thresholds[(span.firstRow + r) & 3];
    int drawn = 0;
    if constexpr (Linear && !Perspective) {
      if (upright) {
        drawn = uprightDrawn;
      } else if (level) {
        drawn = plain ? LevelRow<TargetBytes, TexelBytes, Blend, S, D, true>(
                            t, ls, lanes, at, vStart, n, k, target, masked, ditherRow)
                      : LevelRow<TargetBytes, TexelBytes, Blend, S, D, false>(
                            t, ls, lanes, at, vStart, n, k, target, masked, ditherRow);
        lanes.first = _mm256_add_epi64(lanes.first, rowStep);
        lanes.last = _mm256_add_epi64(lanes.last, rowStep);
        at += span.rowU;
      }
    }
    if (drawn < n)
      PassRow<TargetBytes, TexelBytes, Linear, Perspective, Blend, S, D>(
          t, span, uStart, vStart, offset, n, k, target, masked, ditherRow, drawn);
    uStart += span.rowU;
    vStart += span.rowV;
    target += t.pitch;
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

ORV_WIDE_UNIT_END

}  // namespace

AffinePassFn ChooseAffinePassWide(const SpanTriangle& t) {
  const bool wideTexels = MasksOf(t.texture.format).bitsPerPixel == 32;
  if (t.bytes == 4) return wideTexels ? ForFilter<4, 4>(t) : ForFilter<4, 2>(t);
  return wideTexels ? ForFilter<2, 4>(t) : ForFilter<2, 2>(t);
}

}  // namespace platform::raster
