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

// The linear mix of an upright run of many rows: its columns are the same on every row, so
// each texture row it reads is mixed across once for all of them, h(y) = c(x0, y) (256 - wx) +
// c(x1, y) wx a pixel's channel, and each pixel row then down, (h(y0) (256 - wy) + h(y1) wy +
// 32768) >> 16: the same sum of four products term for term. The two texture rows last mixed
// are kept (each row of a rectangle at about a texel a pixel shares one with the row above; a
// magnified one shares both). Its pixels lie as in memory (LoadPlain's order) from the reads on.
template <class W>
struct UprightRows {
  static constexpr int N = W::N;
  // Runs up to this many pixels across.
  static constexpr int kMaxPixels = 1024, kMaxGroups = kMaxPixels / N;
  // Pairs: each pixel's texels side by side, or wrapping (its left the row's last, its right
  // the row's first: those read a neighbour's pair, `near`, and take the row's last and first
  // texels instead); read as a window where the pairs lie within one.
  enum class Read : uint8_t { Window, Pairs, Apart };
  struct Group {
    alignas(32) int32_t left[N];
    alignas(32) int32_t right[N];
    alignas(32) int32_t near[N];  // where each pixel's pair is read
    typename W::Raw wraps;
    typename W::Window window;
    typename W::V weights[W::kAcrossWeights];
    typename W::Raw leftTwice;  // pixels whose right weight is 0
    Read read;
    bool anyLeftTwice, anyWraps;
  };
  Group groups[kMaxGroups];
  typename W::V mixed[2][kMaxGroups][4];
  int rowOf[2] = {-1, -1};
  // The run's groups, and how many of them differ: a texture repeated across the run at a
  // whole number of groups a repeat (a tiled background) reads the same columns with the same
  // weights again, so the groups from `period` on read as the one `period` before. (Looked
  // for in runs of enough rows to repay the look, up to kMaxPeriod groups.)
  static constexpr int kMaxPeriod = 16, kRowsToLook = 8;
  int count = 0, period = 0;
  const RunTexture* texture = nullptr;

  static bool Holds(const Run& r) { return r.n <= kMaxPixels; }

  // The run's columns, from its table.
  UprightRows(const RunTexture& t, const Run& r) : texture(&t) {
    const ColumnTable& c = *r.columns;
    count = period = (r.n + N - 1) / N;
    const size_t from = size_t(r.column);
    const bool look = count >= 4 && r.rows >= kRowsToLook;
    for (int g = 1; look && 2 * g <= count && g <= kMaxPeriod; ++g) {
      const size_t step = size_t(g * N);
      bool repeats = true;
      for (size_t k = from; repeats && k + step < from + size_t(r.n); ++k)
        repeats = c.left[k] == c.left[k + step] && c.right[k] == c.right[k + step] &&
                  c.weight[k] == c.weight[k + step];
      if (repeats) {
        period = g;
        break;
      }
    }
    for (int g = 0; g < period; ++g) {
      Group& group = groups[g];
      const size_t col = size_t(r.column + g * N);
      const int valid = std::min(N, r.n - g * N);
      alignas(32) uint16_t weight[N];
      if (valid == N) {
        std::memcpy(group.left, &c.left[col], sizeof group.left);
        std::memcpy(group.right, &c.right[col], sizeof group.right);
        std::memcpy(weight, &c.weight[col], sizeof weight);
      } else {
        for (int j = 0; j < N; ++j) {  // the last pixel's column for the lanes past the run
          const size_t k = col + size_t(std::min(j, valid - 1));
          group.left[j] = c.left[k], group.right[j] = c.right[k], weight[j] = c.weight[k];
        }
      }
      W::AcrossWeights(weight, group.weights);
      const auto zero = W::Equal(W::Load(weight), W::Set(0));
      group.leftTwice = W::WidenPlain(zero);
      group.anyLeftTwice = !W::All(W::Xor(zero, W::Set(-1)));
      group.read = !Paired(group, t.width * 4)                                        ? Read::Apart
                   : valid == N && W::WindowOf(group.near, t.width * 4, group.window) ? Read::Window
                                                                                      : Read::Pairs;
      if (group.read != Read::Window)
        for (int32_t* o : {group.left, group.right, group.near}) W::PlainOrder(o);
    }
  }

  static bool Paired(Group& group, int rowBytes) {
    const auto left = W::Load32(group.left), right = W::Load32(group.right);
    const auto wrap = W::And32(W::Equal32(left, W::Set32(rowBytes >= 8 ? rowBytes - 4 : -1)),
                               W::Equal32(right, W::Set32(0)));
    const auto side = W::Equal32(right, W::Add32(left, W::Set32(4)));
    if (W::Any32(W::AndNot32(side, W::AndNot32(wrap, W::Set32(-1))))) return group.anyWraps = false;
    std::memcpy(group.near, group.left, sizeof group.near);
    if (!(group.anyWraps = W::Any32(wrap))) return true;
    alignas(32) uint16_t wraps[N];
    W::Store(wraps, W::Narrow(wrap));
    group.wraps = W::WidenPlain(W::Load(wraps));
    // A wrapping pixel reads the pair of the one before it in its eight, or of the first
    // after it that does not wrap (column 0 where all eight do).
    for (int h = 0; h < N; h += 8) {
      int near = 0;
      for (int j = h + 7; j >= h; --j) near = wraps[j] ? near : group.left[j];
      for (int j = h; j < h + 8; ++j) group.near[j] = near = wraps[j] ? near : group.left[j];
    }
    return true;
  }

  // Texture row y mixed across (its first `upTo` groups), into the slot not holding row `keep`.
  [[gnu::always_inline]] const typename W::V (*Row(int y, int keep, int upTo,
                                                   const typename W::Constants& k))[4] {
    if (rowOf[0] == y) return mixed[0];
    if (rowOf[1] == y) return mixed[1];
    const int slot = rowOf[0] == keep ? 1 : 0;
    rowOf[slot] = y;
    const uint8_t* row = texture->pixels + ptrdiff_t(y) * texture->pitch;
    for (int g = 0; g < upTo; ++g) {
      const Group& group = groups[g];
      typename W::Raw l, r;
      if (group.read == Read::Window)
        W::WindowTexels(row, group.window, l, r, true);
      else if (group.read == Read::Pairs)
        W::GatherPairs(row, group.near, l, r);
      else
        l = W::Gather(row, group.left), r = W::Gather(row, group.right);
      if (group.anyWraps) {
        l = W::Choose(group.wraps, W::SplatRaw(W::Word(row + texture->width * 4 - 4)), l);
        r = W::Choose(group.wraps, W::SplatRaw(W::Word(row)), r);
      }
      if (group.anyLeftTwice) r = W::Choose(group.leftTwice, l, r);
      W::Across(l, r, group.weights, mixed[slot][g], k);
    }
    return mixed[slot];
  }
};

// The source colour of a group from its texels.
template <class W, PixelFormat F, bool Linear>
[[gnu::always_inline]] inline Px<W> Filter(const Texels<W, typename W::Raw>& t) {
  typename W::V out[4];
  MixWords<W>(t, out);
  return Decode<W, F>(W::Bytes(out));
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
