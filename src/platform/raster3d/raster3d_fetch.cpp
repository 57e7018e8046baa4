// Texture stages of the span loops: where each pixel reads the texture (the same double
// precision steps as one pixel at a time), then the texel fetch and filter, eight pixels at a
// time, into the chunk's source planes.
#include "platform/raster3d/raster3d_chunk.h"
#include "platform/raster3d/raster3d_simd.h"

namespace platform::raster {

namespace {

// floor(c * size - 0.5) x 256 (linear: the texel before the coordinate and, in the low 8
// bits, the weight of the one after) or floor(c * size) (point) of one pixel's u and v, in the
// low two 32-bit lanes; `far` gathers the lanes too far out for 32 bits (the caller then
// takes the pixels one at a time).
template <bool Linear>
[[gnu::always_inline]] inline __m128i FixedPair(__m128d c, __m128d size, __m128d& far) {
  const __m128d position =
      Linear ? _mm_sub_pd(_mm_mul_pd(c, size), _mm_set1_pd(0.5)) : _mm_mul_pd(c, size);
  const __m128d t = Linear ? _mm_mul_pd(position, _mm_set1_pd(256.0)) : position;
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), t);
  far = _mm_or_pd(far, _mm_cmpnlt_pd(magnitude, _mm_set1_pd(double(1 << 30))));
  const __m128i truncated = _mm_cvttpd_epi32(t);
  const __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), t);  // rounded up: one less
  __m128i tap =
      _mm_add_epi32(truncated, _mm_shuffle_epi32(_mm_castpd_si128(above), _MM_SHUFFLE(3, 3, 2, 0)));
  if constexpr (Linear) {
    // The weight is the position less its whole part, rounded: for positions from -1 up to 0
    // that is 1 plus the position, which may round up to the next 256th (to a whole 1, the
    // weight 256, which reads as the next texel at weight 0).
    const __m128d below = _mm_and_pd(_mm_cmplt_pd(position, _mm_setzero_pd()),
                                     _mm_cmpge_pd(position, _mm_set1_pd(-1.0)));
    if (_mm_movemask_pd(below)) [[unlikely]] {
      const __m128d part = _mm_add_pd(position, _mm_set1_pd(1.0));
      const __m128i rounded = _mm_sub_epi32(_mm_cvttpd_epi32(_mm_mul_pd(part, _mm_set1_pd(256.0))),
                                            _mm_set1_epi32(256));
      const __m128i pick = _mm_shuffle_epi32(_mm_castpd_si128(below), _MM_SHUFFLE(3, 3, 2, 0));
      tap = _mm_or_si128(_mm_and_si128(pick, rounded), _mm_andnot_si128(pick, tap));
    }
  }
  return tap;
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

// Texture coordinates along the span: q, u * q and v * q step by their planes' x slopes from
// the cursor (one pixel at a time, as the sums depend on their order); the first pixel of a
// row takes the row's start values as they are. Then u and v, four pixels at a time, become
// texel taps: the same floor and wrap as the one-pixel sampler, in whole numbers.
template <bool Linear, bool Affine, int Bpp>
void Coords(const SpanTriangle& t, double (&cursor)[3], bool first, int n, Chunk& k) {
  const Texture& tex = t.texture;
  const ptrdiff_t pitch = tex.pitch;
  const int w = tex.width, h = tex.height;
  const double du = t.u.dx, dv = t.v.dx, dq = t.q.dx, invQ = t.invQ;
  double q = cursor[0];
  // u * q and v * q side by side: each lane takes the same additions and products as alone.
  __m128d uvq = _mm_setr_pd(cursor[1], cursor[2]);
  const __m128d duv = _mm_setr_pd(du, dv), size = _mm_setr_pd(w, h);
  const __m128i pitches = _mm_set1_epi64x(pitch);
  const __m128i mask8 = _mm_set1_epi32(255);
  int i = 0;
  for (; i < n; i += 4) {
    // Four steps (the lanes past the span repeat its last pixel's taps, so a group of
    // side-by-side taps stays one), then the four pixels' taps; the
    // steps of the next four overlap this group's arithmetic.
    __m128d c[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      if (i + j >= n) {
        c[j] = c[j - 1];
        continue;
      }
      if (i + j || !first) {
        uvq = _mm_add_pd(uvq, duv);
        if constexpr (!Affine) q += dq;
      }
      const double r = Affine ? invQ : (q != 0 ? 1.0 / q : 0);
      c[j] = _mm_mul_pd(uvq, _mm_set1_pd(r));
    }
    __m128d far = _mm_setzero_pd();
    const __m128i t0 = FixedPair<Linear>(c[0], size, far), t1 = FixedPair<Linear>(c[1], size, far),
                  t2 = FixedPair<Linear>(c[2], size, far), t3 = FixedPair<Linear>(c[3], size, far);
    if (_mm_movemask_pd(far)) [[unlikely]] {
      // Coordinates too far out for whole-number arithmetic: one pixel at a time.
      for (int j = 0; j < 4; ++j) {
        alignas(16) double uv[2];
        _mm_store_pd(uv, c[j]);
        if constexpr (Linear) {
          const Bilinear b = BilinearTaps(uv[0], uv[1], w, h);
          const ptrdiff_t r0 = b.y0 * pitch, r1 = b.y1 * pitch;
          k.t00[i + j] = r0 + b.x0 * Bpp;
          k.t10[i + j] = r0 + b.x1 * Bpp;
          k.t01[i + j] = r1 + b.x0 * Bpp;
          k.t11[i + j] = r1 + b.x1 * Bpp;
          k.wx[i + j] = uint16_t(b.wx);
          k.wy[i + j] = uint16_t(b.wy);
        } else {
          k.t00[i + j] = Wrap(uv[1] * h, h) * pitch + ptrdiff_t(Wrap(uv[0] * w, w)) * Bpp;
        }
      }
      continue;
    }
    // (u0 u1 v0 v1) and (u2 u3 v2 v3), then the four u and the four v.
    const __m128i lo = _mm_unpacklo_epi32(t0, t1), hi = _mm_unpacklo_epi32(t2, t3);
    const __m128i tu = _mm_unpacklo_epi64(lo, hi), tv = _mm_unpackhi_epi64(lo, hi);
    if constexpr (Linear) {
      const __m128i x0 = Wrap4(_mm_srai_epi32(tu, 8), w), y0 = Wrap4(_mm_srai_epi32(tv, 8), h);
      const __m128i x1 = Next4(x0, w), y1 = Next4(y0, h);
      __m128i r0lo, r0hi, r1lo, r1hi;
      RowOffsets(y0, pitches, r0lo, r0hi);
      RowOffsets(y1, pitches, r1lo, r1hi);
      StoreOffsets<Bpp>(k.t00 + i, r0lo, r0hi, x0);
      StoreOffsets<Bpp>(k.t10 + i, r0lo, r0hi, x1);
      StoreOffsets<Bpp>(k.t01 + i, r1lo, r1hi, x0);
      StoreOffsets<Bpp>(k.t11 + i, r1lo, r1hi, x1);
      StoreWeights(k.wx + i, _mm_and_si128(tu, mask8));
      StoreWeights(k.wy + i, _mm_and_si128(tv, mask8));
    } else {
      __m128i rlo, rhi;
      RowOffsets(Wrap4(tv, h), pitches, rlo, rhi);
      StoreOffsets<Bpp>(k.t00 + i, rlo, rhi, Wrap4(tu, w));
    }
  }
  cursor[0] = q;
  _mm_storeu_pd(cursor + 1, uvq);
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
