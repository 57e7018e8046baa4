// Texture stages of the span loops: each pixel's texture position (texels with 16
// fractional bits), its taps by the addressing of one pixel at a time, then the texel fetch
// and filter, eight pixels at a time, into the chunk's source planes.
#include <cmath>

#include "platform/raster3d/raster3d_chunk.h"
#include "platform/raster3d/raster3d_simd.h"

namespace platform::raster {

namespace {

// A perspective triangle's texture position at a pixel: u = uq / q (v likewise), floor(u x
// size x 2^16) limited; where q is not positive or any of them is not finite, 0, 0.
[[gnu::always_inline]] inline void PerspectivePosition(const SpanTriangle& t, double px, double py,
                                                       int64_t& u, int64_t& v) {
  const double q = t.q.At(px, py);
  u = v = 0;
  if (!(q > 0) || !std::isfinite(q)) return;
  const double fu = t.uq.At(px, py) / q, fv = t.vq.At(px, py) / q;
  if (!std::isfinite(fu) || !std::isfinite(fv)) return;
  constexpr double kLimit = double(kTexelLimit);
  u = int64_t(std::floor(std::clamp(fu * t.texture.width * 65536.0, -kLimit, kLimit)));
  v = int64_t(std::floor(std::clamp(fv * t.texture.height * 65536.0, -kLimit, kLimit)));
}

// Four whole texel coordinates wrapped into 0..size-1: those within one texture's size of it
// by one addition or subtraction, any others one at a time.
[[gnu::always_inline]] inline __m128i Wrap4(__m128i i, int size) {
  const __m128i sz = _mm_set1_epi32(size), minus1 = _mm_set1_epi32(-1);
  i = _mm_add_epi32(i, _mm_and_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), i), sz));
  i = _mm_sub_epi32(i, _mm_and_si128(_mm_cmpgt_epi32(i, _mm_sub_epi32(sz, _mm_set1_epi32(1))), sz));
  const __m128i inside = _mm_and_si128(_mm_cmpgt_epi32(i, minus1), _mm_cmplt_epi32(i, sz));
  if (_mm_movemask_epi8(inside) == 0xFFFF) [[likely]]
    return i;
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), i);
  return _mm_setr_epi32(WrapIndex(lanes[0], size), WrapIndex(lanes[1], size),
                        WrapIndex(lanes[2], size), WrapIndex(lanes[3], size));
}

// The texel after a wrapped one.
[[gnu::always_inline]] inline __m128i Next4(__m128i i, int size) {
  const __m128i next = _mm_add_epi32(i, _mm_set1_epi32(1));
  return _mm_andnot_si128(_mm_cmpeq_epi32(next, _mm_set1_epi32(size)), next);
}

// Four byte offsets, rows (64-bit, two registers) plus columns x bytes (32-bit lanes).
template <int Bpp>
[[gnu::always_inline]] inline void StoreOffsets(ptrdiff_t* out, __m128i rowsLo, __m128i rowsHi,
                                                __m128i x) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i cols = _mm_slli_epi32(x, Bpp == 4 ? 2 : 1);
  Store128(out, _mm_add_epi64(rowsLo, _mm_unpacklo_epi32(cols, zero)));
  Store128(out + 2, _mm_add_epi64(rowsHi, _mm_unpackhi_epi32(cols, zero)));
}

// Four rows y x pitch as two registers of two 64-bit lanes.
[[gnu::always_inline]] inline void RowOffsets(__m128i y, __m128i pitch, __m128i& lo, __m128i& hi) {
  const __m128i even = _mm_mul_epu32(y, pitch), odd = _mm_mul_epu32(_mm_srli_epi64(y, 32), pitch);
  lo = _mm_unpacklo_epi64(even, odd);
  hi = _mm_unpackhi_epi64(even, odd);
}

inline void StoreWeights(uint16_t* out, __m128i w) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(w, w));
}

// One axis of an affine span four pixels at a time: the positions' whole texels (`whole`,
// 32-bit lanes) and fractions (`part`, 0..65535), stepped by four pixels' slope, carrying.
struct Axis4 {
  __m128i whole, part, wholeStep, partStep;

  Axis4(int64_t start, int64_t slope) {
    alignas(16) int32_t w[4], f[4];
    for (int i = 0; i < 4; ++i) {
      const int64_t at = start + i * slope;
      w[i] = int32_t(at >> 16), f[i] = int32_t(at & 0xFFFF);
    }
    whole = _mm_load_si128(reinterpret_cast<const __m128i*>(w));
    part = _mm_load_si128(reinterpret_cast<const __m128i*>(f));
    wholeStep = _mm_set1_epi32(int32_t((4 * slope) >> 16));
    partStep = _mm_set1_epi32(int32_t((4 * slope) & 0xFFFF));
  }
  void Step() {
    part = _mm_add_epi32(part, partStep);
    whole = _mm_add_epi32(_mm_add_epi32(whole, wholeStep), _mm_srli_epi32(part, 16));
    part = _mm_and_si128(part, _mm_set1_epi32(0xFFFF));
  }
};

// Whether an affine span's positions, from `start` over n pixels, stay well inside 32-bit
// whole texels (the plane is linear, so its ends bound it).
inline bool Narrow(int64_t start, int64_t slope, int n) {
  constexpr int64_t kBound = int64_t(1) << 44;
  const int64_t end = start + int64_t(n + 3) * slope;
  return start > -kBound && start < kBound && end > -kBound && end < kBound &&
         slope > -kBound / 512 && slope < kBound / 512;
}

// The taps of an affine span four pixels at a time, where its positions are narrow.
template <bool Linear, int Bpp>
void AffineCoords4(const SpanTriangle& t, int64_t u, int64_t v, int n, Chunk& k) {
  const Texture& tex = t.texture;
  const int w = tex.width, h = tex.height;
  const __m128i pitches = _mm_set1_epi64x(tex.pitch);
  const int64_t half = Linear ? int64_t(1) << 15 : 0;
  Axis4 au(u - half, t.u.ax), av(v - half, t.v.ax);
  for (int i = 0; i < n; i += 4, au.Step(), av.Step()) {
    if constexpr (Linear) {
      const __m128i x0 = Wrap4(au.whole, w), y0 = Wrap4(av.whole, h);
      const __m128i x1 = Next4(x0, w), y1 = Next4(y0, h);
      __m128i r0lo, r0hi, r1lo, r1hi;
      RowOffsets(y0, pitches, r0lo, r0hi);
      RowOffsets(y1, pitches, r1lo, r1hi);
      StoreOffsets<Bpp>(k.t00 + i, r0lo, r0hi, x0);
      StoreOffsets<Bpp>(k.t10 + i, r0lo, r0hi, x1);
      StoreOffsets<Bpp>(k.t01 + i, r1lo, r1hi, x0);
      StoreOffsets<Bpp>(k.t11 + i, r1lo, r1hi, x1);
      StoreWeights(k.wx + i, _mm_srli_epi32(au.part, 8));
      StoreWeights(k.wy + i, _mm_srli_epi32(av.part, 8));
    } else {
      __m128i rlo, rhi;
      RowOffsets(Wrap4(av.whole, h), pitches, rlo, rhi);
      StoreOffsets<Bpp>(k.t00 + i, rlo, rhi, Wrap4(au.whole, w));
    }
  }
}

// The taps of n pixels of row y from column x on: planes stepped one column at a time
// (affine), or each pixel's division (perspective). The lanes past n, up to a multiple of 8,
// repeat the last pixel's taps.
template <bool Linear, bool Affine, int Bpp>
void Coords(const SpanTriangle& t, int64_t x, int64_t y, int n, Chunk& k) {
  const Texture& tex = t.texture;
  const ptrdiff_t pitch = tex.pitch;
  const int w = tex.width, h = tex.height;
  int64_t u = 0, v = 0, du = 0, dv = 0;
  if constexpr (Affine) u = t.u.At(x, y), v = t.v.At(x, y), du = t.u.ax, dv = t.v.ax;
  const double py = double(y);
  int i = 0;
  if (Affine && Narrow(u, du, n) && Narrow(v, dv, n)) {
    AffineCoords4<Linear, Bpp>(t, u, v, n, k);
    i = n;
  }
  for (; i < n; ++i) {
    if constexpr (!Affine) PerspectivePosition(t, double(x + i), py, u, v);
    if constexpr (Linear) {
      const Bilinear b = BilinearTaps(u, v, w, h);
      const ptrdiff_t r0 = b.y0 * pitch, r1 = b.y1 * pitch;
      k.t00[i] = r0 + b.x0 * Bpp;
      k.t10[i] = r0 + b.x1 * Bpp;
      k.t01[i] = r1 + b.x0 * Bpp;
      k.t11[i] = r1 + b.x1 * Bpp;
      k.wx[i] = uint16_t(b.wx);
      k.wy[i] = uint16_t(b.wy);
    } else {
      k.t00[i] = WrapIndex(v >> 16, h) * pitch + ptrdiff_t(WrapIndex(u >> 16, w)) * Bpp;
    }
    if constexpr (Affine) u += du, v += dv;
  }
  for (; i % 8; ++i) {
    k.t00[i] = k.t00[i - 1], k.t10[i] = k.t10[i - 1];
    k.t01[i] = k.t01[i - 1], k.t11[i] = k.t11[i - 1];
    k.wx[i] = k.wy[i] = 0;
  }
}

template <PixelFormat F>
[[gnu::always_inline]] inline Planes Fetch(const uint8_t* base, const ptrdiff_t* at) {
  const __m128i full = Splat16(255);
  if constexpr (F == PixelFormat::Argb8888 || F == PixelFormat::Xrgb8888) {
    __m128i lo = _mm_setr_epi32(int(Load32(base + at[0])), int(Load32(base + at[1])),
                                int(Load32(base + at[2])), int(Load32(base + at[3])));
    __m128i hi = _mm_setr_epi32(int(Load32(base + at[4])), int(Load32(base + at[5])),
                                int(Load32(base + at[6])), int(Load32(base + at[7])));
    Planes p = ToPlanes(lo, hi);
    if constexpr (F == PixelFormat::Xrgb8888) p.a = full;
    return p;
  } else {
    __m128i v = _mm_setr_epi16(int16_t(Load16(base + at[0])), int16_t(Load16(base + at[1])),
                               int16_t(Load16(base + at[2])), int16_t(Load16(base + at[3])),
                               int16_t(Load16(base + at[4])), int16_t(Load16(base + at[5])),
                               int16_t(Load16(base + at[6])), int16_t(Load16(base + at[7])));
    auto expand5 = [](__m128i c) {
      return _mm_or_si128(_mm_slli_epi16(c, 3), _mm_srli_epi16(c, 2));
    };
    const __m128i m5 = Splat16(31);
    if constexpr (F == PixelFormat::Rgb565) {
      __m128i g = _mm_and_si128(_mm_srli_epi16(v, 5), Splat16(63));
      return {full, expand5(_mm_srli_epi16(v, 11)),
              _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4)),
              expand5(_mm_and_si128(v, m5))};
    } else if constexpr (F == PixelFormat::Argb1555) {
      return {_mm_and_si128(_mm_srai_epi16(v, 15), full),
              expand5(_mm_and_si128(_mm_srli_epi16(v, 10), m5)),
              expand5(_mm_and_si128(_mm_srli_epi16(v, 5), m5)), expand5(_mm_and_si128(v, m5))};
    } else {
      const __m128i m4 = Splat16(15), x17 = Splat16(17);
      return {_mm_mullo_epi16(_mm_srli_epi16(v, 12), x17),
              _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 8), m4), x17),
              _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 4), m4), x17),
              _mm_mullo_epi16(_mm_and_si128(v, m4), x17)};
    }
  }
}

// True when each of eight right-hand taps is the texel just after its left-hand one.
[[gnu::always_inline]] inline bool Adjacent(const ptrdiff_t* left, const ptrdiff_t* right,
                                            int bytes) {
  const __m128i step = _mm_set1_epi64x(bytes);
  __m128i same = _mm_set1_epi32(-1);
  for (int j = 0; j < 8; j += 2)
    same = _mm_and_si128(
        same, _mm_cmpeq_epi32(_mm_add_epi64(Load128(left + j), step), Load128(right + j)));
  return _mm_movemask_epi8(same) == 0xFFFF;
}

// Eight pairs of 32-bit texels side by side in memory (the left at each offset, the right
// after it): one 8-byte load a pixel instead of two 4-byte ones.
template <PixelFormat F>
[[gnu::always_inline]] inline void FetchPairs(const uint8_t* base, const ptrdiff_t* at,
                                              Planes& left, Planes& right) {
  auto two = [&](int j) [[gnu::always_inline]] {
    // (left j, right j, left j+1, right j+1) to (left j, left j+1, right j, right j+1).
    const __m128i p =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[j])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[j + 1])));
    return _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 1, 2, 0));
  };
  const __m128i p01 = two(0), p23 = two(2), p45 = two(4), p67 = two(6);
  const __m128i l03 = _mm_unpacklo_epi64(p01, p23), r03 = _mm_unpackhi_epi64(p01, p23);
  const __m128i l47 = _mm_unpacklo_epi64(p45, p67), r47 = _mm_unpackhi_epi64(p45, p67);
  left = ToPlanes(l03, l47);
  right = ToPlanes(r03, r47);
  if constexpr (F == PixelFormat::Xrgb8888) left.a = right.a = Splat16(255);
}

template <PixelFormat F, bool Linear>
void Gather(const Texture& tex, int n, Chunk& k) {
  const uint8_t* base = tex.pixels;
  constexpr bool kWide = F == PixelFormat::Argb8888 || F == PixelFormat::Xrgb8888;
  for (int i = 0; i < n; i += 8) {
    Planes c;
    if constexpr (Linear) {
      Planes c10, c01, c11;
      if (kWide && Adjacent(k.t00 + i, k.t10 + i, 4) && Adjacent(k.t01 + i, k.t11 + i, 4)) {
        FetchPairs<F>(base, k.t00 + i, c, c10);
        FetchPairs<F>(base, k.t01 + i, c01, c11);
      } else {
        c = Fetch<F>(base, k.t00 + i);
        c10 = Fetch<F>(base, k.t10 + i), c01 = Fetch<F>(base, k.t01 + i),
        c11 = Fetch<F>(base, k.t11 + i);
      }
      const __m128i wx = Load128(k.wx + i), wy = Load128(k.wy + i);
      const __m128i iwx = _mm_sub_epi16(Splat16(256), wx), iwy = _mm_sub_epi16(Splat16(256), wy);
      c.a = Filter(c.a, c10.a, c01.a, c11.a, iwx, wx, iwy, wy);
      c.r = Filter(c.r, c10.r, c01.r, c11.r, iwx, wx, iwy, wy);
      c.g = Filter(c.g, c10.g, c01.g, c11.g, iwx, wx, iwy, wy);
      c.b = Filter(c.b, c10.b, c01.b, c11.b, iwx, wx, iwy, wy);
    } else {
      c = Fetch<F>(base, k.t00 + i);
    }
    Store128(k.a + i, c.a);
    Store128(k.r + i, c.r);
    Store128(k.g + i, c.g);
    Store128(k.b + i, c.b);
  }
}

template <bool Linear>
SpanDrawer::GatherFn GatherFor(PixelFormat f) {
  switch (f) {
    case PixelFormat::Rgb565:
      return Gather<PixelFormat::Rgb565, Linear>;
    case PixelFormat::Xrgb8888:
      return Gather<PixelFormat::Xrgb8888, Linear>;
    case PixelFormat::Argb8888:
      return Gather<PixelFormat::Argb8888, Linear>;
    case PixelFormat::Argb4444:
      return Gather<PixelFormat::Argb4444, Linear>;
    case PixelFormat::Argb1555:
      return Gather<PixelFormat::Argb1555, Linear>;
  }
  return nullptr;
}

template <bool Linear, bool Affine>
SpanDrawer::CoordFn CoordsFor(int bytes) {
  return bytes == 2 ? Coords<Linear, Affine, 2> : Coords<Linear, Affine, 4>;
}

}  // namespace

SpanDrawer::CoordFn ChooseCoords(const SpanTriangle& t) {
  const int bytes = MasksOf(t.texture.format).bitsPerPixel / 8;
  const bool linear = t.filter == TextureFilter::Linear;
  if (linear) return t.affine ? CoordsFor<true, true>(bytes) : CoordsFor<true, false>(bytes);
  return t.affine ? CoordsFor<false, true>(bytes) : CoordsFor<false, false>(bytes);
}

SpanDrawer::GatherFn ChooseGather(const SpanTriangle& t) {
  return t.filter == TextureFilter::Linear ? GatherFor<true>(t.texture.format)
                                           : GatherFor<false>(t.texture.format);
}

}  // namespace platform::raster
