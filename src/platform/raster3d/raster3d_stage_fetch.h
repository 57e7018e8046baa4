#pragma once
// Fetch: where each pixel of a run reads the texture, and its texels as 8-bit channels. The
// taps are worked one pixel at a time in whole numbers (rows and columns wrapped, the linear
// weights), the texels loaded side by side where the columns allow it, then decoded a group
// of W::N pixels at a time.
#include <algorithm>
#include <cstdint>
#include <cstring>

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
  int64_t r = int64_t(i % m);
  return r < 0 ? r + m : r;
}

// The texels (raw) and weights of a group of N pixels: one texel a pixel for point sampling,
// four (c[0] top left, c[1] top right, c[2] bottom left, c[3] bottom right) for linear.
template <int N, int Bpp>
struct Taps {
  using Texel = std::conditional_t<Bpp == 4, uint32_t, uint16_t>;
  alignas(32) Texel c[4][N];
  alignas(32) uint16_t wx[N], wy[N];
};

[[gnu::always_inline]] inline void LoadTexel(uint32_t& out, const uint8_t* p) {
  std::memcpy(&out, p, 4);
}
[[gnu::always_inline]] inline void LoadTexel(uint16_t& out, const uint8_t* p) {
  std::memcpy(&out, p, 2);
}

// One axis walked along a run: the coordinate (less half a texel for linear) mod size x 2^16.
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

// One coordinate given as it is, as the walk would keep it.
[[gnu::always_inline]] inline int64_t Reduce(int64_t c, int64_t modulus, bool linear) {
  if (linear) c -= 1 << 15;
  if (uint64_t(c) < uint64_t(modulus)) return c;
  return FloorMod(c, modulus);
}

// The taps of one run, group after group from pixel `from` on.
template <int N, PixelFormat F, bool Linear, RunCoords C>
struct Fetcher {
  static constexpr int Bpp = BytesOf(F);
  const RunTexture& t;
  const Run& r;
  int index;  // the next pixel
  Axis u, v;
  // Columns: the row's texel rows and weight.
  const uint8_t *row0 = nullptr, *row1 = nullptr;
  uint16_t rowWeight = 0;

  Fetcher(const RunState& s, const Run& run, int from) : t(s.texture), r(run), index(from) {
    if constexpr (C == RunCoords::Stepped) {
      u.Start(r.u0, r.du, from, t.width, Linear);
      v.Start(r.v0, r.dv, from, t.height, Linear);
    } else if constexpr (C == RunCoords::Columns) {
      const int64_t rv = Reduce(r.v0, int64_t(t.height) << 16, Linear);
      const int y0 = int(rv >> 16);
      row0 = t.pixels + y0 * t.pitch;
      row1 = t.pixels + (y0 + 1 == t.height ? 0 : y0 + 1) * t.pitch;
      rowWeight = uint16_t(rv >> 8 & 255);
    }
  }

  // The column (or the left one) of a pixel, from its reduced coordinate.
  [[gnu::always_inline]] void Pixel(Taps<N, Bpp>& k, int j, int64_t ru, int64_t rv) {
    const int x0 = int(ru >> 16), y0 = int(rv >> 16);
    const uint8_t* p0 = t.pixels + y0 * t.pitch;
    if constexpr (!Linear) {
      LoadTexel(k.c[0][j], p0 + x0 * Bpp);
    } else {
      const int x1 = x0 + 1 == t.width ? 0 : x0 + 1;
      const uint8_t* p1 = t.pixels + (y0 + 1 == t.height ? 0 : y0 + 1) * t.pitch;
      LoadTexel(k.c[0][j], p0 + x0 * Bpp);
      LoadTexel(k.c[1][j], p0 + x1 * Bpp);
      LoadTexel(k.c[2][j], p1 + x0 * Bpp);
      LoadTexel(k.c[3][j], p1 + x1 * Bpp);
      k.wx[j] = uint16_t(ru >> 8 & 255);
      k.wy[j] = uint16_t(rv >> 8 & 255);
    }
  }

  // The next `valid` pixels; lanes past them repeat the last one.
  [[gnu::always_inline]] void Group(Taps<N, Bpp>& k, int valid) {
    const int i = index;
    index += valid;
    if constexpr (C == RunCoords::Columns) {
      const ColumnTable& c = *r.columns;
      const int col = r.column + i;
      if constexpr (!Linear) {
        if (valid == N && c.run[size_t(col)] >= N) {
          std::memcpy(k.c[0], row0 + c.left[size_t(col)], N * Bpp);
          return;
        }
      }
      for (int j = 0; j < N; ++j) {
        const size_t at = size_t(col + std::min(j, valid - 1));
        LoadTexel(k.c[0][j], row0 + c.left[at]);
        if constexpr (Linear) {
          LoadTexel(k.c[1][j], row0 + c.right[at]);
          LoadTexel(k.c[2][j], row1 + c.left[at]);
          LoadTexel(k.c[3][j], row1 + c.right[at]);
          k.wx[j] = c.weight[at];
          k.wy[j] = rowWeight;
        }
      }
    } else if constexpr (C == RunCoords::Stepped) {
      for (int j = 0; j < valid; ++j) {
        const int64_t ru = u.Next(), rv = v.Next();
        Pixel(k, j, ru, rv);
      }
      Repeat(k, valid);
    } else {
      const int64_t mu = int64_t(t.width) << 16, mv = int64_t(t.height) << 16;
      for (int j = 0; j < valid; ++j)
        Pixel(k, j, Reduce(r.u[i + j], mu, Linear), Reduce(r.v[i + j], mv, Linear));
      Repeat(k, valid);
    }
  }

  [[gnu::always_inline]] static void Repeat(Taps<N, Bpp>& k, int valid) {
    for (int j = valid; j < N; ++j) {
      for (int c = 0; c < (Linear ? 4 : 1); ++c) k.c[c][j] = k.c[c][valid - 1];
      k.wx[j] = k.wx[valid - 1];
      k.wy[j] = k.wy[valid - 1];
    }
  }
};

// c (0..2^bits - 1) widened to 8 bits by repeating its top bits.
template <class W, int Bits>
[[gnu::always_inline]] inline typename W::V Widen(typename W::V c) {
  if constexpr (Bits == 4) return W::Mul(c, W::Set(17));
  return W::Or(W::template Left<8 - Bits>(c), W::template Right<2 * Bits - 8>(c));
}

// N texels of format F, as planes.
template <class W, PixelFormat F, class Texel>
[[gnu::always_inline]] inline Px<W> Decode(const Texel* p) {
  using V = typename W::V;
  Px<W> c;
  if constexpr (F == PixelFormat::Argb8888 || F == PixelFormat::Xrgb8888) {
    W::Split(p, c.a, c.r, c.g, c.b);
    if constexpr (F == PixelFormat::Xrgb8888) c.a = W::Set(255);
  } else {
    const V v = W::Load(p);
    if constexpr (F == PixelFormat::Rgb565) {
      c.a = W::Set(255);
      c.r = Widen<W, 5>(W::template Right<11>(v));
      c.g = Widen<W, 6>(W::And(W::template Right<5>(v), W::Set(63)));
      c.b = Widen<W, 5>(W::And(v, W::Set(31)));
    } else if constexpr (F == PixelFormat::Argb1555) {
      c.a = W::And(W::Greater(W::Set(0), v), W::Set(255));
      c.r = Widen<W, 5>(W::And(W::template Right<10>(v), W::Set(31)));
      c.g = Widen<W, 5>(W::And(W::template Right<5>(v), W::Set(31)));
      c.b = Widen<W, 5>(W::And(v, W::Set(31)));
    } else {
      c.a = Widen<W, 4>(W::template Right<12>(v));
      c.r = Widen<W, 4>(W::And(W::template Right<8>(v), W::Set(15)));
      c.g = Widen<W, 4>(W::And(W::template Right<4>(v), W::Set(15)));
      c.b = Widen<W, 4>(W::And(v, W::Set(15)));
    }
  }
  return c;
}

}  // namespace
}  // namespace platform::raster
