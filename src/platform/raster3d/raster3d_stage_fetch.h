#pragma once
// Fetch: where each pixel of a run reads the texture, and its texels as 8-bit channels, a
// group of W::N pixels at a time. Stepped coordinates are walked in 32-bit lanes as U mod
// (W x 2^16), which gives the same columns and weights as U itself and needs no division;
// coordinates given per pixel come in the lanes' own form, or (for textures too large for the
// lanes) are reduced one pixel at a time. An upright rectangle's columns come from its table.
// Texels side by side (a point row read one texel a pixel, the two columns of a linear tap) are
// loaded as one.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/raster3d/raster3d_per_pixel.h"
#include "platform/raster3d/raster3d_run.h"

namespace platform::raster {
namespace {

template <class W>
struct Px {
  typename W::V a, r, g, b;
};

constexpr int BytesOf(PixelFormat f) {
  return f == PixelFormat::Argb8888 || f == PixelFormat::Xrgb8888 ? 4 : 2;
}

// i mod m in 0..m-1, for any i.
[[gnu::always_inline]] inline int64_t FloorMod(__int128 i, int64_t m) {
  if (i >= 0 && i < m) return int64_t(i);
  if (i < 0 && i >= -m) return int64_t(i) + m;
  if (i >= INT64_MIN && i <= INT64_MAX) {
    const int64_t r = int64_t(i) % m;
    return r < 0 ? r + m : r;
  }
  const int64_t r = int64_t(i % m);
  return r < 0 ? r + m : r;
}

// One axis walked along a run one pixel at a time: the coordinate (less half a texel for
// linear) mod size x 2^16.
struct Axis {
  int64_t at = 0, step = 0, modulus = 1;
  void Start(int64_t first, int64_t perPixel, int from, int size, bool linear) {
    modulus = int64_t(size) << 16;
    const __int128 c = __int128(first) + __int128(perPixel) * from - (linear ? 1 << 15 : 0);
    at = FloorMod(c, modulus);
    step = FloorMod(perPixel, modulus);
  }
  [[gnu::always_inline]] int64_t Next() {
    const int64_t here = at;
    at += step;
    if (at >= modulus) at -= modulus;
    return here;
  }
};

// One coordinate given as it is, reduced as the walk keeps it.
[[gnu::always_inline]] inline int64_t Reduce(int64_t c, int64_t modulus, bool linear) {
  if (linear) c -= 1 << 15;
  if (uint64_t(c) < uint64_t(modulus)) return c;
  return FloorMod(c, modulus);
}

// What a group reads: one texel a pixel (point, c00), or four and the weights of the right
// column and the lower row (linear).
// Linear 32-bit taps stay as the texels lie (`Tap` W::Raw), for the filter to mix each
// pixel's channels side by side, and so do point-sampled ones for loops that look at them
// before decoding; other taps are decoded into planes.
template <class W, class Tap = Px<W>>
struct Texels {
  Tap c00, c10, c01, c11;
  typename W::V wx, wy;
};

// N texels of format F, raw, as planes.
template <class W, PixelFormat F>
[[gnu::always_inline]] inline Px<W> Decode(const typename W::Raw& raw) {
  Px<W> c;
  W::Split(raw, c.a, c.r, c.g, c.b);
  if constexpr (F == PixelFormat::Xrgb8888) c.a = W::Set(255);
  return c;
}

// A 16-bit texel's channel of `Bits` bits from bit `Shift` up, widened to 8 bits by repeating
// its bits (none: opaque; one, the top bit: all or nothing).
template <class W, int Shift, int Bits>
[[gnu::always_inline]] inline typename W::V Field(typename W::V v) {
  if constexpr (Bits == 0) {
    return W::Set(255);
  } else if constexpr (Bits == 1) {
    static_assert(Shift == 15);
    return W::And(W::Greater(W::Set(0), v), W::Set(255));
  } else {
    if constexpr (Shift > 0) v = W::template Right<Shift>(v);
    if constexpr (Shift + Bits < 16) v = W::And(v, W::Set((1 << Bits) - 1));
    if constexpr (Bits == 4) return W::Mul(v, W::Set(17));
    return W::Or(W::template Left<8 - Bits>(v), W::template Right<2 * Bits - 8>(v));
  }
}

// N texels of a 16-bit format F as planes, from the widths of its channels: a, r, g, b from
// the top bit down.
template <class W, PixelFormat F>
[[gnu::always_inline]] inline Px<W> Decode(typename W::V v) {
  constexpr bool k565 = F == PixelFormat::Rgb565, k4444 = F == PixelFormat::Argb4444;
  constexpr int A = k565 ? 0 : k4444 ? 4 : 1, R = k4444 ? 4 : 5, G = k565 ? 6 : R, B = R;
  return {Field<W, R + G + B, A>(v), Field<W, G + B, R>(v), Field<W, B, G>(v), Field<W, 0, B>(v)};
}

// Taps of texels as they lie (W::Raw of 32-bit ones, W::V of 16-bit ones) kept so, or decoded.
template <class W, PixelFormat F, class Tap, class Lying>
[[gnu::always_inline]] inline void Keep(const Lying& texels, Tap& out) {
  if constexpr (std::is_same_v<Tap, Px<W>>)
    out = Decode<W, F>(texels);
  else
    out = texels;
}
// The texels at N byte offsets from base.
template <class W, PixelFormat F, class Tap>
[[gnu::always_inline]] inline void Gather(const uint8_t* base, const int32_t* at, Tap& out) {
  if constexpr (BytesOf(F) == 4)
    Keep<W, F>(W::Gather(base, at), out);
  else
    Keep<W, F>(W::Gather16(base, at), out);
}
// The pairs of texels side by side at N byte offsets from base.
template <class W, PixelFormat F, class Tap>
[[gnu::always_inline]] inline void GatherPairs(const uint8_t* base, const int32_t* at, Tap& left,
                                               Tap& right) {
  if constexpr (BytesOf(F) == 4) {
    typename W::Raw l, r;
    W::GatherPairs(base, at, l, r);
    Keep<W, F>(l, left), Keep<W, F>(r, right);
  } else {
    typename W::V l, r;
    W::GatherPairs16(base, at, l, r);
    left = Decode<W, F>(l), right = Decode<W, F>(r);
  }
}

// The texels of one run, group after group from pixel `from` on.
template <class W, PixelFormat F, bool Linear, RunCoords C, bool kRaw = false>
struct Fetcher {
  static_assert(!kRaw || (!Linear && BytesOf(F) == 4));
  static constexpr int N = W::N, Bpp = BytesOf(F), kShift = Bpp == 4 ? 2 : 1;
  using Out = Texels<W, std::conditional_t<kRaw || (Linear && Bpp == 4), typename W::Raw, Px<W>>>;
  using Q = typename W::Q;
  const uint8_t* pixels;
  int width, height, pitch;
  const Run& r;
  int index;  // the next pixel
  // Stepped, in lanes: each lane's reduced coordinate, and what a group adds to it.
  bool lanes = false;
  Q ru{}, rv{}, su{}, sv{}, mu{}, mv{};
  Axis u, v;  // stepped, one pixel at a time
  // Columns: the row's texel rows and weight.
  const uint8_t *row0 = nullptr, *row1 = nullptr;
  uint16_t rowWeight = 0;

  Fetcher(const RunState& s, const Run& run, int from)
      : pixels(s.texture.pixels),
        width(s.texture.width),
        height(s.texture.height),
        pitch(int(s.texture.pitch)),
        r(run),
        index(from) {
    if constexpr (C == RunCoords::Stepped) {
      u.Start(r.u0, r.du, from, width, Linear);
      v.Start(r.v0, r.dv, from, height, Linear);
      lanes = width <= kLanePositionSize && height <= kLanePositionSize;
      if (lanes) {
        ru = Lanes(u);
        rv = Lanes(v);
        su = W::Set32(int32_t(FloorMod(__int128(r.du) * N, u.modulus)));
        sv = W::Set32(int32_t(FloorMod(__int128(r.dv) * N, v.modulus)));
        mu = W::Set32(int32_t(u.modulus));
        mv = W::Set32(int32_t(v.modulus));
      }
    } else if constexpr (C == RunCoords::Columns) {
      const int64_t rv0 = Reduce(r.v0, int64_t(height) << 16, Linear);
      const int y0 = int(rv0 >> 16);
      row0 = pixels + y0 * ptrdiff_t(pitch);
      row1 = pixels + (y0 + 1 == height ? 0 : y0 + 1) * ptrdiff_t(pitch);
      rowWeight = uint16_t(rv0 >> 8 & 255);
    }
  }

  // The axis's next N pixels in lanes (lane j at + j step, reduced by halving multiples).
  [[gnu::always_inline]] static Q Lanes(Axis& a) {
    if (a.modulus > INT32_MAX / N) {
      alignas(32) int32_t at[N];
      for (int j = 0; j < N; ++j) at[j] = int32_t(a.Next());
      return W::Load32(at);
    }
    static constexpr int32_t kLane[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Q x = W::Add32(W::Set32(int32_t(a.at)), W::Mul32(W::Load32(kLane), int32_t(a.step)));
    for (int k = N / 2; k >= 1; k /= 2) {
      const Q part = W::Set32(int32_t(a.modulus * k));
      x = W::Sub32(x, W::And32(W::Greater32(x, W::Sub32(part, W::Set32(1))), part));
    }
    return x;
  }

  // A lane's reduced coordinate a group further on: at + step, less the modulus past it.
  [[gnu::always_inline]] static Q Advance(Q at, Q step, Q modulus) {
    const Q next = W::Add32(at, step);
    return W::Sub32(next, W::And32(W::Greater32(next, W::Sub32(modulus, W::Set32(1))), modulus));
  }

  // The texels of the pixels whose texel columns, rows and weights (0..255) the lanes hold.
  [[gnu::always_inline]] Out At(Q x0, Q y0, Q wx, Q wy) const {
    Out t;
    const Q top = W::Mul32(y0, pitch);
    alignas(32) int32_t at[N];
    if constexpr (!Linear) {
      W::Store32(at, W::Add32(top, W::template Left32<kShift>(x0)));
      Gather<W, F>(pixels, at, t.c00);
    } else {
      const Q one = W::Set32(1);
      const Q x1 = W::AndNot32(W::Equal32(W::Add32(x0, one), W::Set32(width)), W::Add32(x0, one));
      const Q y1 = W::AndNot32(W::Equal32(W::Add32(y0, one), W::Set32(height)), W::Add32(y0, one));
      const Q bottom = W::Mul32(y1, pitch);
      const Q left = W::template Left32<kShift>(x0);
      alignas(32) int32_t below[N];
      W::Store32(at, W::Add32(top, left));
      W::Store32(below, W::Add32(bottom, left));
      if (!W::Any32(W::Equal32(x0, W::Set32(width - 1)))) [[likely]] {
        GatherPairs<W, F>(pixels, at, t.c00, t.c10);
        GatherPairs<W, F>(pixels, below, t.c01, t.c11);
      } else {
        const Q right = W::template Left32<kShift>(x1);
        alignas(32) int32_t atRight[N], belowRight[N];
        W::Store32(atRight, W::Add32(top, right));
        W::Store32(belowRight, W::Add32(bottom, right));
        Gather<W, F>(pixels, at, t.c00);
        Gather<W, F>(pixels, atRight, t.c10);
        Gather<W, F>(pixels, below, t.c01);
        Gather<W, F>(pixels, belowRight, t.c11);
      }
      t.wx = W::Narrow(wx);
      t.wy = W::Narrow(wy);
    }
    return t;
  }

  // From reduced coordinates (texels x 2^16). Linear 32-bit taps given per pixel, on a unit
  // that spreads texels within a window: where the texture is magnified, each eight pixels'
  // columns lie within nine texels (wrapping past the row's end) and their rows are one or two
  // (a perspective quad's rows move slowly along a row of pixels), read as two loads a row.
  [[gnu::always_inline]] Out FromReduced(Q cu, Q cv) const {
    const Q low = W::Set32(255);
    if constexpr (C == RunCoords::PerPixel && Linear && Bpp == 4 && W::kWindows) {
      Out t;
      if (width >= 9 && W::RowWindows(pixels, pitch, width, height, W::template Right32<16>(cu),
                                      W::template Right32<16>(cv), t.c00, t.c10, t.c01, t.c11)) {
        t.wx = W::Narrow(W::And32(W::template Right32<8>(cu), low));
        t.wy = W::Narrow(W::And32(W::template Right32<8>(cv), low));
        return t;
      }
    }
    return At(W::template Right32<16>(cu), W::template Right32<16>(cv),
              W::And32(W::template Right32<8>(cu), low), W::And32(W::template Right32<8>(cv), low));
  }

  // The next `valid` pixels; the lanes past them read somewhere inside the texture.
  [[gnu::always_inline]] Out Group(int valid) {
    const int i = index;
    index += valid;
    if constexpr (C == RunCoords::Columns) return FromColumns(i, valid);
    if constexpr (C == RunCoords::Stepped)
      if (lanes) {
        const Out t = FromReduced(ru, rv);
        ru = Advance(ru, su, mu);
        rv = Advance(rv, sv, mv);
        return t;
      }
    if constexpr (C == RunCoords::PerPixel)
      if (r.laneU) return FromReduced(W::Load32(r.laneU + i), W::Load32(r.laneV + i));
    // One pixel at a time, into lanes of texel columns, rows and weights.
    alignas(32) int32_t x0[N], y0[N], wx[N], wy[N];
    const int64_t mu1 = int64_t(width) << 16, mv1 = int64_t(height) << 16;
    for (int j = 0; j < N; ++j) {
      int64_t cu = 0, cv = 0;
      if (j < valid) {
        if constexpr (C == RunCoords::Stepped)
          cu = u.Next(), cv = v.Next();
        else
          cu = Reduce(r.u[i + j], mu1, Linear), cv = Reduce(r.v[i + j], mv1, Linear);
      }
      x0[j] = int32_t(cu >> 16), y0[j] = int32_t(cv >> 16);
      wx[j] = int32_t(cu >> 8 & 255), wy[j] = int32_t(cv >> 8 & 255);
    }
    return At(W::Load32(x0), W::Load32(y0), W::Load32(wx), W::Load32(wy));
  }

  // Columns whose pairs lie side by side but where the last column's right texel is the
  // row's first: those lanes read their pair a texel early, and move it over.
  [[gnu::always_inline]] Out WrappedPairs(Out& t, const int32_t* left,
                                          const uint16_t* weight) const {
    alignas(32) int32_t at[N];
    const Q l = W::Load32(left);
    const Q wrap = W::Equal32(l, W::Set32((width - 1) * Bpp));
    W::Store32(at, W::Sub32(l, W::And32(wrap, W::Set32(Bpp))));
    const typename W::V m = W::Narrow(wrap);
    auto rows = [&](const uint8_t* row, typename W::Raw& lt, typename W::Raw& rt) {
      typename W::Raw a, b;
      W::GatherPairs(row, at, a, b);
      uint32_t first;
      std::memcpy(&first, row, 4);
      lt = W::SelectRaw(m, b, a);
      rt = W::SelectRaw(m, W::SplatRaw(first), b);
    };
    rows(row0, t.c00, t.c10);
    rows(row1, t.c01, t.c11);
    t.wx = W::Load(weight);
    t.wy = W::Set(rowWeight);
    return t;
  }

  [[gnu::always_inline]] Out FromColumns(int i, int valid) const {
    const ColumnTable& c = *r.columns;
    const size_t col = size_t(r.column + i);
    const int32_t* left = c.left.data() + col;
    const int32_t* right = c.right.data() + col;
    const uint16_t* weight = c.weight.data() + col;
    alignas(32) int32_t ownLeft[N], ownRight[N];
    alignas(32) uint16_t ownWeight[N];
    if (valid < N) {
      // The last pixel's column for the lanes past the run.
      for (int j = 0; j < N; ++j) {
        const int k = std::min(j, valid - 1);
        ownLeft[j] = left[k], ownRight[j] = right[k], ownWeight[j] = weight[k];
      }
      left = ownLeft, right = ownRight, weight = ownWeight;
    }
    Out t;
    if constexpr (!Linear) {
      if (valid == N && c.run[col] >= N) {  // the N texels side by side
        if constexpr (Bpp == 4)
          Keep<W, F>(W::LoadRaw(row0 + left[0]), t.c00);
        else
          Keep<W, F>(W::Load(row0 + left[0]), t.c00);
      } else {
        Gather<W, F>(row0, left, t.c00);
      }
    } else {
      typename W::Window window;
      if (Bpp == 4 && valid == N && c.paired[col] >= N && W::WindowOf(left, width * 4, window)) {
        typename W::Raw l, r;
        W::WindowTexels(row0, window, l, r);
        Keep<W, F>(l, t.c00), Keep<W, F>(r, t.c10);
        W::WindowTexels(row1, window, l, r);
        Keep<W, F>(l, t.c01), Keep<W, F>(r, t.c11);
      } else if (valid == N && c.paired[col] >= N) {
        GatherPairs<W, F>(row0, left, t.c00, t.c10);
        GatherPairs<W, F>(row1, left, t.c01, t.c11);
      } else {
        if constexpr (Bpp == 4)
          if (valid == N && width >= 2) return WrappedPairs(t, left, weight);
        Gather<W, F>(row0, left, t.c00);
        Gather<W, F>(row0, right, t.c10);
        Gather<W, F>(row1, left, t.c01);
        Gather<W, F>(row1, right, t.c11);
      }
      t.wx = W::Load(weight);
      t.wy = W::Set(rowWeight);
    }
    return t;
  }
};

}  // namespace
}  // namespace platform::raster
