#pragma once
// The affine pass's loop for rows along which the texture's row stays the same (upright
// quads, sprites and backgrounds): texels read eight at a time out of windows of the texture
// row, the filter in multiply-adds, and an upright rectangle's rows drawn from its first
// row's taps. The same pixels as the general loop. Only for the pass's own file.
#include "common/wide_unit.h"
#include "platform/raster3d/raster3d_affine_lanes.h"

namespace platform::raster::affine_wide {

ORV_WIDE_UNIT_BEGIN

// The sixteen texels about a repeating texture's side, in one row of a texture narrower than
// eight: entry k is texel k - 8, wrapped, so that a window of nine that crosses the side
// reads them one after the other.
template <int TexelBytes>
ORV_INLINE void FillSeam(const uint8_t* row, int w, uint8_t* seam) {
  for (int j = 0; j < 16; ++j)
    __builtin_memcpy(seam + j * TexelBytes, row + ptrdiff_t(WrapIndex(j - 8, w)) * TexelBytes,
                     TexelBytes);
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

// The taps of a group of eight pixels of an upright rectangle, the same on every row: its
// leftmost column, wrapped, and each pixel's column less it (RowTexels); across a repeating
// texture's side, where each lane's left and right texels lie among the sixteen about it.
struct GroupTaps {
  int column;
  bool acrossSide;
  __m256i index, right, leftHead, rightHead;
};
ORV_INLINE GroupTaps GroupTapsOf(int column, __m256i index, int w) {
  GroupTaps g{column, column > w - 9, index, index, index, index};
  if (g.acrossSide) {
    const __m256i seven = _mm256_set1_epi32(7);
    g.index = _mm256_add_epi32(index, _mm256_set1_epi32(column - (w - 8)));
    g.right = _mm256_add_epi32(g.index, _mm256_set1_epi32(1));
    g.leftHead = _mm256_cmpgt_epi32(g.index, seven);
    g.rightHead = _mm256_cmpgt_epi32(g.right, seven);
  }
  return g;
}
// The texels of RowTexels from those (a texture at least eight wide), the group across the
// side or not.
template <int TexelBytes, bool Across>
ORV_INLINE void GroupTexels(const uint8_t* row, int w, const GroupTaps& g, __m256i& t0,
                            __m256i& t1) {
  if constexpr (!Across) {
    const uint8_t* from = row + ptrdiff_t(g.column) * TexelBytes;
    t0 = _mm256_permutevar8x32_epi32(Window<TexelBytes>(from), g.index);
    t1 = _mm256_permutevar8x32_epi32(Window<TexelBytes>(from + TexelBytes), g.index);
  } else {
    const __m256i tail = Window<TexelBytes>(row + ptrdiff_t(w - 8) * TexelBytes);
    const __m256i head = Window<TexelBytes>(row);
    t0 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(tail, g.index),
                            _mm256_permutevar8x32_epi32(head, g.index), g.leftHead);
    t1 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(tail, g.right),
                            _mm256_permutevar8x32_epi32(head, g.right), g.rightHead);
  }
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
  if (w >= 8) [[likely]] {
    const GroupTaps g = GroupTapsOf(column, index, w);
    if (!g.acrossSide) [[likely]]
      GroupTexels<TexelBytes, false>(row, w, g, t0, t1);
    else
      GroupTexels<TexelBytes, true>(row, w, g, t0, t1);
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
  __m256i kept;  // the colour bytes, and the alpha bytes where the target keeps its alpha
  __m256i modLow129, modHigh129;  // the colour factors x 128 + 1
  // For a source alpha the same at every pixel (see UprightColumns): the blend's two factors
  // and the first term of its sum with the source's 128 taken in (see MixSolid).
  __m256i solidSource, solidTarget, solidBase;
  // The same factors as byte pairs (source, target) for MixPaired, and its sums' constant.
  __m256i solidPairs, solidSum;
  bool white, specular, dither;
  int64_t toLast, step8;  // from a group's first pixel's tap to its last's, and the next's
};

ORV_INLINE void BeginLevel(const SpanTriangle& t, const AffineSpan& span, const Chunk& k,
                           int targetBytes, LevelSetup& ls) {
  const AffineTriangle& tri = *span.triangle;
  ls.c = MakeHeld();
  ls.keptAlpha = _mm256_set1_epi32(int(0xFF000000u & k.alphaKeep));
  ls.kept = _mm256_or_si256(ls.keptAlpha, ls.c.colourBytes);
  ls.modLow = Load256(tri.colour[0]), ls.modHigh = Load256(tri.colour[1]);
  ls.modLow129 = _mm256_add_epi16(_mm256_slli_epi16(ls.modLow, 7), Splat(1));
  ls.modHigh129 = _mm256_add_epi16(_mm256_slli_epi16(ls.modHigh, 7), Splat(1));
  ls.specLow = Load256(tri.specular[0]), ls.specHigh = Load256(tri.specular[1]);
  ls.white = tri.whiteColour, ls.specular = t.specular;
  ls.dither = targetBytes == 2 && t.dither;
  ls.toLast = 7 * span.u.step, ls.step8 = 8 * span.u.step;
}

// Blends whose factors come from the source alpha alone, so that a factor of 0 for the
// source's alpha lane and its inverse, 255, for the target's give back the target's alpha
// exactly (t x 255 / 255 rounds to t).
template <BlendFactor S, BlendFactor D>
constexpr bool kKeepsAlphaLane = (S == BlendFactor::SrcAlpha || S == BlendFactor::Zero) &&
                                 (D == BlendFactor::InvSrcAlpha || D == BlendFactor::One);

// The blend of Mix where the source's alpha, and so both factors, are the same at every
// pixel (kKeepsAlphaLane pairs, the colour white in its colour lanes, the texels opaque):
// `x`, the filtered channels less 128, go straight in, the 128 x the source factor being in
// the sum's first term. The sums are those of Mix to the bit: the first term cannot saturate.
template <BlendFactor S, BlendFactor D>
ORV_INLINE __m256i MixSolid(__m256i x, __m256i t, const LevelSetup& ls, const Held& c) {
  __m256i sum = ls.solidBase;
  if constexpr (S != BlendFactor::Zero)
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(x, ls.solidSource));
  const __m256i second = _mm256_mullo_epi16(t, ls.solidTarget);
  if constexpr (kBoundedBlend<S, D>)
    return _mm256_mulhi_epu16(_mm256_add_epi16(sum, second), c.by257);
  sum = _mm256_adds_epu16(sum, second);
  const __m256i r = _mm256_adds_epu16(_mm256_adds_epu16(sum, c.one), _mm256_srli_epi16(sum, 8));
  return _mm256_srli_epi16(r, 8);
}

// Pairs whose two factors come to at most 255 in every lane: for those the blend's sum less
// 128 x both factors, (s - 128) x fs + (t - 128) x fd, lies within 16 signed bits, and one
// multiply-add of byte pairs makes it.
template <BlendFactor S, BlendFactor D>
constexpr bool kPairedBlend = D == BlendFactor::InvSrcAlpha &&
                              (S == BlendFactor::SrcAlpha || S == BlendFactor::Zero);

// MixSolid of a whole group for those pairs, packed: `low` and `high` the filtered channels
// less 128, `oldArgb` the target's pixels.
ORV_INLINE __m256i MixPaired(__m256i low, __m256i high, __m256i oldArgb, const LevelSetup& ls,
                             const Held& c) {
  const __m256i source = _mm256_packs_epi16(low, high);
  const __m256i target = _mm256_xor_si256(oldArgb, c.flip);
  auto half = [&](__m256i pairs) [[gnu::always_inline]] {
    const __m256i sum = _mm256_add_epi16(_mm256_maddubs_epi16(ls.solidPairs, pairs), ls.solidSum);
    return _mm256_mulhi_epu16(sum, c.by257);
  };
  return _mm256_packus_epi16(half(_mm256_unpacklo_epi8(source, target)),
                             half(_mm256_unpackhi_epi8(source, target)));
}

// A group's filtered channels (less 128) through the colour, the specular sum and the blend
// onto the target's eight pixels at `p` (pixel i of the row); `Plain`: no specular, no depth
// mask. `White`: whether the colour is white, where the caller knows (-1: it does not; 2:
// the source alpha is the same at every pixel, see MixSolid).
template <int TargetBytes, bool Blend, BlendFactor S, BlendFactor D, bool Plain, int White = -1>
ORV_INLINE void FinishGroup(const LevelSetup& ls, __m256i low, __m256i high, uint8_t* p,
                            const Chunk& k, int i, bool masked, const uint16_t (*ditherRow)[8]) {
  const Held& c = ls.c;
  const __m256i zero = _mm256_setzero_si256();
  // The channels come less 128: (x + 128) x f + 1 is x x f + (128 x f + 1), and the colour's
  // rounding division of that, (p + 1 + p / 256) / 256, is (p + 1) x 257 / 65536 for products
  // of two bytes.
  if constexpr (White == 2) {
    // The colour's lanes leave the texels as they are; the alpha's is the blend's own.
  } else if (White < 0 ? ls.white : White == 1) {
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
  ReadTarget<TargetBytes>(p, old, oldArgb);
  __m256i v;
  if constexpr (Blend && kPairedBlend<S, D> && White == 2) {
    v = MixPaired(low, high, oldArgb, ls, c);
    if constexpr (TargetBytes == 4) v = _mm256_and_si256(v, ls.kept);
  } else if constexpr (Blend && kKeepsAlphaLane<S, D> && White == 2) {
    v = _mm256_packus_epi16(MixSolid<S, D>(low, _mm256_unpacklo_epi8(oldArgb, zero), ls, c),
                            MixSolid<S, D>(high, _mm256_unpackhi_epi8(oldArgb, zero), ls, c));
    if constexpr (TargetBytes == 4) v = _mm256_and_si256(v, ls.kept);
  } else if constexpr (Blend && kKeepsAlphaLane<S, D>) {
    // The source alpha as the factor of the colour lanes and 0 in the alpha lane, whose blend
    // then gives back the target's alpha, kept or cleared by the mask. (A 16-bit target takes
    // no alpha.)
    const __m256i alphaCopy =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1, 6, 7, 6, 7, 6, 7,
                         -1, -1, 14, 15, 14, 15, 14, 15, -1, -1);
    low =
        Mix<S, D>(low, _mm256_unpacklo_epi8(oldArgb, zero), _mm256_shuffle_epi8(low, alphaCopy), c);
    high = Mix<S, D>(high, _mm256_unpackhi_epi8(oldArgb, zero),
                     _mm256_shuffle_epi8(high, alphaCopy), c);
    v = _mm256_packus_epi16(low, high);
    if constexpr (TargetBytes == 4) v = _mm256_and_si256(v, ls.kept);
  } else if constexpr (Blend) {
    const __m256i alphaCopy =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                         6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    low =
        Mix<S, D>(low, _mm256_unpacklo_epi8(oldArgb, zero), _mm256_shuffle_epi8(low, alphaCopy), c);
    high = Mix<S, D>(high, _mm256_unpackhi_epi8(oldArgb, zero),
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
// taps exact and rising along the row, no depth mask and no specular colour.
template <int TargetBytes, int TexelBytes, bool Blend, BlendFactor S, BlendFactor D, bool Plain>
ORV_INLINE int LevelRow(const SpanTriangle& t, const LevelSetup& ls, AxisLanes lu, int64_t at,
                        int64_t vStart, int n, const Chunk& k, uint8_t* target, bool masked,
                        const uint16_t (*ditherRow)[8]) {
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
    FinishGroup<TargetBytes, Blend, S, D, Plain>(
        ls, Vertical(topLow, bottomLow, weights), Vertical(topHigh, bottomHigh, weights),
        target + ptrdiff_t(i) * TargetBytes, k, i, masked, ditherRow);
  }
  return i;
}

// Which of a row's texture rows it shares with the row above, whose sums it takes over: its
// top (the rows follow on), its bottom (the texture upside down), both (the texture drawn
// larger, the same rows again) or neither.
enum class Shares { Neither, Top, Bottom, Both };

// A row of an upright rectangle's band: its texture rows, filter weights and dither row.
struct UprightRow {
  const uint8_t *top, *bottom;
  const uint16_t (*dither)[8];
  int32_t weights;  // 256 - wy and wy as the 16-bit halves
  Shares shares;
};

// One group of eight columns down the `m` rows of a band from `p` on, made for whether the
// colour is white and whether the group crosses the texture's side.
template <int TargetBytes, int TexelBytes, bool Blend, BlendFactor S, BlendFactor D, int White,
          bool Across>
ORV_INLINE void GroupDown(const UprightRow* rows, int m, const GroupTaps& g, int w, __m256i wxLow,
                          __m256i wxHigh, const LevelSetup& ls, uint8_t* p, ptrdiff_t pitch,
                          const Chunk& k, int i) {
  const Held& c = ls.c;
  auto sums = [&](const uint8_t* texels, __m256i& low, __m256i& high) [[gnu::always_inline]] {
    __m256i t0, t1;
    GroupTexels<TexelBytes, Across>(texels, w, g, t0, t1);
    BothRowSums(t0, t1, wxLow, wxHigh, c, low, high);
  };
  // A row's sums from those of the row above.
  auto advance = [&](const UprightRow& row, __m256i& topLow, __m256i& topHigh, __m256i& bottomLow,
                     __m256i& bottomHigh) [[gnu::always_inline]] {
    switch (row.shares) {
      case Shares::Both:
        break;
      case Shares::Top:
        topLow = bottomLow, topHigh = bottomHigh;
        sums(row.bottom, bottomLow, bottomHigh);
        break;
      case Shares::Bottom:
        bottomLow = topLow, bottomHigh = topHigh;
        sums(row.top, topLow, topHigh);
        break;
      case Shares::Neither:
        sums(row.top, topLow, topHigh);
        sums(row.bottom, bottomLow, bottomHigh);
        break;
    }
  };
  __m256i topLow = _mm256_setzero_si256(), topHigh = topLow, bottomLow = topLow,
          bottomHigh = topLow;
  for (int r = 0; r < m; ++r, p += pitch) {
    const UprightRow& row = rows[r];
    advance(row, topLow, topHigh, bottomLow, bottomHigh);
    const __m256i weights = _mm256_set1_epi32(row.weights);
    FinishGroup<TargetBytes, Blend, S, D, true, White>(ls, Vertical(topLow, bottomLow, weights),
                                                       Vertical(topHigh, bottomHigh, weights), p, k,
                                                       i, false, row.dither);
  }
}

// GroupDown made for whether the group crosses the side.
template <int TargetBytes, int TexelBytes, bool Blend, BlendFactor S, BlendFactor D, int White,
          typename... Args>
ORV_INLINE void GroupDownAcross(bool across, Args... args) {
  if (across)
    GroupDown<TargetBytes, TexelBytes, Blend, S, D, White, true>(args...);
  else
    GroupDown<TargetBytes, TexelBytes, Blend, S, D, White, false>(args...);
}

// An upright rectangle (u the same down it, so every row has the first row's taps, and the
// texture level along its rows) drawn eight columns at a time down all its rows, up to 64 rows
// at a time: each group's taps and weights found once, and each texture row's sums kept from
// the row above where it shares them. For `Plain` rows (see LevelRow). Returns how many pixels
// of each row it drew, as LevelRow does; the rest take the row's general loop.
template <int TargetBytes, int TexelBytes, bool Blend, BlendFactor S, BlendFactor D>
ORV_INLINE int UprightColumns(const SpanTriangle& t, const AffineSpan& span, const LevelSetup& ls,
                              int64_t uStart, int64_t vStart, int offset, int n, const Chunk& k,
                              uint8_t* target) {
  const Texture& tex = t.texture;
  const int w = tex.width;
  const Held& c = ls.c;
  constexpr int kBand = 64;
  using Row = UprightRow;
  // A colour white in its colour lanes over an opaque texture: the source alpha is the
  // colour's alpha (x x 255 / 255 rounds to x) at every pixel.
  constexpr bool kSolid = Blend && kKeepsAlphaLane<S, D>;
  const AffineTriangle& tri = *span.triangle;
  const bool solidAlpha = kSolid && tri.colour[0][0] == 255 && tri.colour[0][1] == 255 &&
                          tri.colour[0][2] == 255 && tex.surface && tex.surface->Opaque();
  LevelSetup solid;
  if (solidAlpha) {
    solid = ls;
    const int a = tri.colour[0][3];
    const int64_t factor = S == BlendFactor::Zero ? 0 : int64_t(a) * 0x100010001;
    const int64_t inverse = D == BlendFactor::One
                                ? 0x00FF00FF00FF00FF
                                : int64_t(255 - a) * 0x100010001 | int64_t(0xFF) << 48;
    solid.solidSource = _mm256_set1_epi64x(factor);
    solid.solidTarget = _mm256_set1_epi64x(inverse);
    solid.solidBase = _mm256_add_epi16(kBoundedBlend<S, D> ? c.bias : c.rounding,
                                       _mm256_slli_epi16(solid.solidSource, 7));
    // Each lane's source factor in its low byte, the target's in its high; the sum's constant
    // 128 x both and the rounding's 128.
    solid.solidPairs = _mm256_or_si256(solid.solidSource, _mm256_slli_epi16(solid.solidTarget, 8));
    solid.solidSum = _mm256_add_epi16(
        c.bias, _mm256_slli_epi16(_mm256_add_epi16(solid.solidSource, solid.solidTarget), 7));
  }
  int drawn = 0;
  for (int band = 0; band < span.rows; band += kBand) {
    const int m = span.rows - band < kBand ? span.rows - band : kBand;
    Row rows[kBand];
    int above = -1, aboveNext = -1;
    int64_t v = vStart + int64_t(band) * span.rowV;
    for (int r = 0; r < m; ++r, v += span.rowV) {
      const RowPair pair = RowPairOf(tex, v);
      Row& row = rows[r];
      row.weights = (256 - pair.wy) | pair.wy << 16;
      row.top = pair.top, row.bottom = pair.bottom;
      // (A texture row's next follows from it: the same row is the same pair.)
      row.shares = pair.row == above       ? Shares::Both
                   : pair.row == aboveNext ? Shares::Top
                   : pair.next == above    ? Shares::Bottom
                                           : Shares::Neither;
      // Only a 16-bit target is dithered.
      if constexpr (TargetBytes == 2)
        row.dither = kDitherRows.thresholds[(span.firstRow + band + r) & 3];
      else
        row.dither = nullptr;
      above = pair.row, aboveNext = pair.next;
    }
    AxisLanes lu = LanesOf(span.u, uStart, offset);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      const __m256i whole = Halves(lu.first, lu.last, true);
      const __m256i columns = _mm256_srai_epi32(whole, 8);
      const int leftmost = _mm256_cvtsi256_si32(columns);
      const __m256i index =
          _mm256_sub_epi32(columns, _mm256_broadcastd_epi32(_mm256_castsi256_si128(columns)));
      if (!_mm256_testz_si256(index, _mm256_set1_epi32(~7))) break;
      lu.first = _mm256_add_epi64(lu.first, lu.step8);
      lu.last = _mm256_add_epi64(lu.last, lu.step8);
      const GroupTaps g = GroupTapsOf(leftmost & (w - 1), index, w);
      const __m256i wxLow = WeightsX<true>(whole, c), wxHigh = WeightsX<false>(whole, c);
      uint8_t* p = target + ptrdiff_t(band) * t.pitch + ptrdiff_t(i) * TargetBytes;
      // The rows' loop made for the colour and for whether the group crosses the side.
      if constexpr (kSolid)
        if (solidAlpha) {
          GroupDownAcross<TargetBytes, TexelBytes, Blend, S, D, 2>(
              g.acrossSide, rows, m, g, w, wxLow, wxHigh, solid, p, t.pitch, k, i);
          continue;
        }
      if (ls.white)
        GroupDownAcross<TargetBytes, TexelBytes, Blend, S, D, 1>(g.acrossSide, rows, m, g, w, wxLow,
                                                                 wxHigh, ls, p, t.pitch, k, i);
      else
        GroupDownAcross<TargetBytes, TexelBytes, Blend, S, D, 0>(g.acrossSide, rows, m, g, w, wxLow,
                                                                 wxHigh, ls, p, t.pitch, k, i);
    }
    drawn = i;
  }
  return drawn;
}

ORV_WIDE_UNIT_END

}  // namespace platform::raster::affine_wide
