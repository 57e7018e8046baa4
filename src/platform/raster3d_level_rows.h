#pragma once
// The affine pass's loop for rows along which the texture's row stays the same (upright
// quads, sprites and backgrounds): texels read eight at a time out of windows of the texture
// row, the filter in multiply-adds, and an upright rectangle's rows drawn from its first
// row's taps. The same pixels as the general loop. Only for the pass's own file.
#include "platform/raster3d_affine_lanes.h"

namespace platform::raster::affine_wide {

#pragma GCC push_options
#pragma GCC target("avx2")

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

// The groups of such a row: `Reads`, which texture rows' sums it takes from the slots (the
// top, the bottom, both), the others worked out and kept in theirs.
enum class Reads { Neither, Top, Bottom, Both };
template <int TargetBytes, int TexelBytes, bool Blend, BlendFactor S, BlendFactor D, Reads R>
ORV_INLINE void RectangleGroups(const SpanTriangle& t, const LevelSetup& ls, RectangleTaps& rt,
                                const RowPair& rows, int topSlot, int bottomSlot, const Chunk& k,
                                uint8_t* target, const uint16_t (*ditherRow)[8]) {
  const int w = t.texture.width;
  const __m256i weights = _mm256_set1_epi32((256 - rows.wy) | rows.wy << 16);
  const Held& c = ls.c;
  auto sums = [&](const uint8_t* row, int g, int slot, __m256i& low, __m256i& high)
                  [[gnu::always_inline]] {
                    __m256i t0, t1;
                    RowTexels<TexelBytes>(row, w, rt.column[g], rt.index[g], nullptr, t0, t1);
                    BothRowSums(t0, t1, rt.wxLow[g], rt.wxHigh[g], c, low, high);
                    rt.sums[slot][g][0] = low, rt.sums[slot][g][1] = high;
                  };
  for (int g = 0; g < rt.groups; ++g) {
    __m256i topLow, topHigh, bottomLow, bottomHigh;
    if constexpr (R == Reads::Top || R == Reads::Both)
      topLow = rt.sums[topSlot][g][0], topHigh = rt.sums[topSlot][g][1];
    else
      sums(rows.top, g, topSlot, topLow, topHigh);
    if constexpr (R == Reads::Bottom || R == Reads::Both)
      bottomLow = rt.sums[bottomSlot][g][0], bottomHigh = rt.sums[bottomSlot][g][1];
    else
      sums(rows.bottom, g, bottomSlot, bottomLow, bottomHigh);
    FinishGroup<TargetBytes, Blend, S, D, true>(
        ls, Vertical(topLow, bottomLow, weights), Vertical(topHigh, bottomHigh, weights),
        target + ptrdiff_t(g) * 8 * TargetBytes, k, g * 8, false, ditherRow);
  }
}

// A row of such a rectangle under its first: its groups drawn from the first row's taps, each
// texture row's sums taken from the row above where it read the same texture row (the rows
// follow on, or repeat where the texture is drawn larger).
template <int TargetBytes, int TexelBytes, bool Blend, BlendFactor S, BlendFactor D>
ORV_INLINE void RectangleRow(const SpanTriangle& t, const LevelSetup& ls, RectangleTaps& rt,
                             int64_t vStart, const Chunk& k, uint8_t* target,
                             const uint16_t (*ditherRow)[8]) {
  const RowPair rows = RowPairOf(t.texture, vStart);
  // Which slot each texture row's sums come from, or go to where they are worked out here
  // (a slot this row does not read: the top row's sums are the bottom row's where the
  // texture has a single row).
  const int topSlot = rt.sumsRow[0] == rows.row ? 0 : rt.sumsRow[1] == rows.row ? 1 : -1;
  const int bottomSlot = rt.sumsRow[0] == rows.next ? 0 : rt.sumsRow[1] == rows.next ? 1 : -1;
  int top = 0, bottom = 1;
  if (topSlot >= 0 && bottomSlot >= 0 && topSlot != bottomSlot) {
    top = topSlot, bottom = bottomSlot;
    RectangleGroups<TargetBytes, TexelBytes, Blend, S, D, Reads::Both>(t, ls, rt, rows, top, bottom,
                                                                       k, target, ditherRow);
  } else if (topSlot >= 0) {
    top = topSlot, bottom = 1 - topSlot;
    RectangleGroups<TargetBytes, TexelBytes, Blend, S, D, Reads::Top>(t, ls, rt, rows, top, bottom,
                                                                      k, target, ditherRow);
  } else if (bottomSlot >= 0) {  // the texture upside down
    bottom = bottomSlot, top = 1 - bottomSlot;
    RectangleGroups<TargetBytes, TexelBytes, Blend, S, D, Reads::Bottom>(
        t, ls, rt, rows, top, bottom, k, target, ditherRow);
  } else {
    RectangleGroups<TargetBytes, TexelBytes, Blend, S, D, Reads::Neither>(
        t, ls, rt, rows, top, bottom, k, target, ditherRow);
  }
  rt.sumsRow[top] = rows.row, rt.sumsRow[bottom] = rows.next;
}

#pragma GCC pop_options

}  // namespace platform::raster::affine_wide
