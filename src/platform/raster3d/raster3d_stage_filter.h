#pragma once
// Filter: the point sample as it is, or the linear mix of four texels a channel,
// ((c00 (256 - wx) + c10 wx) (256 - wy) + (c01 (256 - wx) + c11 wx) wy + 32768) >> 16,
// exactly, in 16-bit lanes.
#include <algorithm>
#include <cstring>

#include "platform/raster3d/raster3d_stage_fetch.h"

namespace platform::raster {
namespace {

// (top (256 - wy) + bottom wy + 32768) >> 16 for top and bottom up to 65280: the 32-bit sum
// kept as the high and low halves of the 16-bit products.
template <class W>
[[gnu::always_inline]] inline typename W::V LerpRows(typename W::V top, typename W::V bottom,
                                                     typename W::V iwy, typename W::V wy) {
  using V = typename W::V;
  const V lo1 = W::Mul(top, iwy), hi1 = W::MulHigh(top, iwy);
  const V lo2 = W::Mul(bottom, wy), hi2 = W::MulHigh(bottom, wy);
  const V lo = W::Add(lo1, lo2);
  const V sign = W::Set(-32768);
  // All ones where the low halves carried (their sum lies below either part, unsigned).
  const V carry = W::Greater(W::Xor(lo1, sign), W::Xor(lo, sign));
  const V hi = W::Sub(W::Add(hi1, hi2), carry);
  return W::Add(hi, W::template Right<15>(lo));
}

template <class W>
[[gnu::always_inline]] inline typename W::V Mix(typename W::V c00, typename W::V c10,
                                                typename W::V c01, typename W::V c11,
                                                typename W::V iwx, typename W::V wx,
                                                typename W::V iwy, typename W::V wy) {
  const auto top = W::Add(W::Mul(c00, iwx), W::Mul(c10, wx));
  const auto bottom = W::Add(W::Mul(c01, iwx), W::Mul(c11, wx));
  return LerpRows<W>(top, bottom, iwy, wy);
}

// The linear mix of four 32-bit taps with each pixel's four channels side by side in 16-bit
// lanes (one weight spread over a pixel's channels), as pixman's bilinear filter keeps them:
// the channels are regrouped once, after the mix, not four times before it.
template <class W>
[[gnu::always_inline]] inline void MixWords(const Texels<W, typename W::Raw>& t,
                                            typename W::V (&out)[4]) {
  using V = typename W::V;
  V c00[4], c10[4], c01[4], c11[4], wx[4], wy[4];
  W::Words(t.c00, c00);
  W::Words(t.c10, c10);
  W::Words(t.c01, c01);
  W::Words(t.c11, c11);
  W::Spread(t.wx, wx);
  W::Spread(t.wy, wy);
  const V full = W::Set(256);
  for (int k = 0; k < 4; ++k) {
    const V iwx = W::Sub(full, wx[k]), iwy = W::Sub(full, wy[k]);
    out[k] = Mix<W>(c00[k], c10[k], c01[k], c11[k], iwx, wx[k], iwy, wy[k]);
  }
}
template <class W>
[[gnu::always_inline]] inline typename W::Raw MixPixels(const Texels<W, typename W::Raw>& t) {
  typename W::V out[4];
  MixWords<W>(t, out);
  return W::Bytes(out);
}

// The linear mix of an upright run (its columns from a table, one texture row pair and one
// row weight wy for all its pixels), with each pixel's channels side by side as MixWords
// gives them. The mix is one sum of four products, so it may be taken down the rows first:
// each texel column the run reads is mixed down once a run, m(x) = c(x, y0) (256 - wy) +
// c(x, y1) wy, and each pixel then across, (m(x0) (256 - wx) + m(x1) wx + 32768) >> 16, the
// same sum term for term. (Runs that read more columns than that saves, or very many,
// keep the four-texel mix.)
template <class W, bool Upright>
struct UprightMix {
  template <class Fetch>
  UprightMix(const Run&, const Fetch&) {}
  [[gnu::always_inline]] bool Group(int, int, typename W::V (&)[4]) const { return false; }
};
template <class W>
struct UprightMix<W, true> {
  static constexpr int N = W::N, K = W::kRowColumns;
  static constexpr int kMaxColumns = 512;
  // The columns first .. first + count - 1 (wrapped), 16 bytes each (its texel and the next,
  // channel by channel, mixed down), from kFront on; room for a whole step before and after.
  static constexpr int kFront = K * 16;
  alignas(32) uint8_t mixed[(kMaxColumns + 2 * K) * 16];
  const int32_t* left = nullptr;
  const uint16_t* weight = nullptr;
  int first = 0;
  bool ready = false;

  template <class Fetch>
  [[gnu::always_inline]] UprightMix(const Run& r, const Fetch& f) {
    if (r.n <= 0) return;
    left = r.columns->left.data() + r.column;
    weight = r.columns->weight.data() + r.column;
    const int width = f.width;
    // The whole row where it is not much wider than the run, else the columns it reads.
    int lo = 0, hi = width - 1;
    if (width > 2 * r.n + 16) {
      lo = hi = left[0];
      for (int k = 0; k < r.n; ++k) lo = std::min(lo, left[k]), hi = std::max(hi, left[k]);
      lo /= 4, hi /= 4;
    }
    const int count = hi - lo + 1;
    if (count > kMaxColumns) return;
    first = lo;
    // A row weight of 0 takes the upper row alone: as the two rows alike at half weight each.
    const bool upper = f.rowWeight == 0;
    // The whole row's last column (its right texel the row's first) from the two it shares
    // its texels with, once they are mixed.
    const bool whole = lo == 0 && count == width && width >= 2;
    MixRows(f.row0, upper ? f.row0 : f.row1, width, lo, whole ? count - 1 : count,
            upper ? 128 : f.rowWeight);
    if (whole)
      W::JoinColumns(mixed + kFront + (width - 2) * 16, mixed + kFront,
                     mixed + kFront + (width - 1) * 16);
    ready = true;
  }

  [[gnu::always_inline]] void MixRows(const uint8_t* row0, const uint8_t* row1, int width,
                                      int column, int count, int wy) {
    uint8_t* out = mixed + kFront;
    auto texel = [](const uint8_t* row, int x) {
      uint32_t t;
      std::memcpy(&t, row + ptrdiff_t(x) * 4, 4);
      return t;
    };
    while (count > 0) {
      int done;
      if (column + K + 1 <= width) {
        // A whole step (what it mixes past the count is overwritten or never read).
        W::MixColumnRows(row0 + ptrdiff_t(column) * 4, row1 + ptrdiff_t(column) * 4, wy, out);
        done = std::min(K, count);
      } else if (column + 1 < width && width >= K + 1) {
        // The columns up to the row's last but one: the step that ends there, written over
        // columns already mixed (or the room before the first).
        const int start = width - 1 - K;
        W::MixColumnRows(row0 + ptrdiff_t(start) * 4, row1 + ptrdiff_t(start) * 4, wy,
                         out - (column - start) * 16);
        done = std::min(width - 1 - column, count);
      } else {
        // One column alone (the row's last, whose right texel is its first).
        const int next = column + 1 == width ? 0 : column + 1;
        W::MixColumnPair(texel(row0, column), texel(row0, next), texel(row1, column),
                         texel(row1, next), wy, out);
        done = 1;
      }
      out += done * 16;
      count -= done;
      column += done;
      if (column >= width) column -= width;
    }
  }

  // Pixels i.. (`valid` of them; the lanes past them take the last one's column).
  [[gnu::always_inline]] bool Group(int i, int valid, typename W::V (&out)[4]) const {
    if (!ready) return false;
    // Column x's entry at base + 4 x 4 (four times its texel's offset into a row), an address
    // within `mixed` for every column of the run.
    const auto* base = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(mixed) +
                                                        kFront - uintptr_t(first) * 16);
    if (valid == N) [[likely]]
      return W::MixColumns(base, left + i, weight + i, out), true;
    alignas(32) int32_t ownLeft[N];
    alignas(32) uint16_t ownWeight[N];
    for (int j = 0; j < N; ++j) {
      const int k = i + std::min(j, valid - 1);
      ownLeft[j] = left[k], ownWeight[j] = weight[k];
    }
    W::MixColumns(base, ownLeft, ownWeight, out);
    return true;
  }
};

// The source colour of a group from its texels.
template <class W, PixelFormat F, bool Linear>
[[gnu::always_inline]] inline Px<W> Filter(const Texels<W, typename W::Raw>& t) {
  return Decode<W, F>(MixPixels<W>(t));
}
template <class W, PixelFormat F, bool Linear>
[[gnu::always_inline]] inline Px<W> Filter(const Texels<W>& t) {
  if constexpr (!Linear) {
    return t.c00;
  } else {
    const auto iwx = W::Sub(W::Set(256), t.wx), iwy = W::Sub(W::Set(256), t.wy);
    return {Mix<W>(t.c00.a, t.c10.a, t.c01.a, t.c11.a, iwx, t.wx, iwy, t.wy),
            Mix<W>(t.c00.r, t.c10.r, t.c01.r, t.c11.r, iwx, t.wx, iwy, t.wy),
            Mix<W>(t.c00.g, t.c10.g, t.c01.g, t.c11.g, iwx, t.wx, iwy, t.wy),
            Mix<W>(t.c00.b, t.c10.b, t.c01.b, t.c11.b, iwx, t.wx, iwy, t.wy)};
  }
}

}  // namespace
}  // namespace platform::raster
