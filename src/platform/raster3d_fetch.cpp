// Texture stages of the span loops: where each pixel reads the texture (the same double
// precision steps as one pixel at a time), then the texel fetch and filter, eight pixels at a
// time, into the chunk's source planes.
#include "platform/raster3d_chunk.h"
#include "platform/raster3d_simd.h"

namespace platform::raster {

namespace {

// Texture coordinates along the span: q, u * q and v * q step by their planes' x slopes from
// the cursor; the first pixel of a row takes the row's start values as they are.
template <bool Linear, bool Affine, int Bpp>
void Coords(const SpanTriangle& t, double (&cursor)[3], bool first, int n, Chunk& k) {
  const Texture& tex = t.texture;
  const ptrdiff_t pitch = tex.pitch;
  const int w = tex.width, h = tex.height;
  const double du = t.u.dx, dv = t.v.dx, dq = t.q.dx;
  double q = cursor[0], uq = cursor[1], vq = cursor[2];
  for (int i = 0; i < n; ++i) {
    if (i || !first) {
      uq += du;
      vq += dv;
      q += dq;
    }
    const double r = Affine ? t.invQ : (q != 0 ? 1.0 / q : 0);
    const double u = uq * r, v = vq * r;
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
      k.t00[i] = Wrap(v * h, h) * pitch + ptrdiff_t(Wrap(u * w, w)) * Bpp;
    }
  }
  // The lanes past the span read texel 0 so that whole groups of eight can be fetched.
  for (int i = n; i % 8; ++i) {
    k.t00[i] = k.t10[i] = k.t01[i] = k.t11[i] = 0;
    k.wx[i] = k.wy[i] = 0;
  }
  cursor[0] = q, cursor[1] = uq, cursor[2] = vq;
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
    __m128i v = _mm_setr_epi16(
        int16_t(Load16(base + at[0])), int16_t(Load16(base + at[1])),
        int16_t(Load16(base + at[2])), int16_t(Load16(base + at[3])),
        int16_t(Load16(base + at[4])), int16_t(Load16(base + at[5])),
        int16_t(Load16(base + at[6])), int16_t(Load16(base + at[7])));
    auto expand5 = [](__m128i c) { return _mm_or_si128(_mm_slli_epi16(c, 3), _mm_srli_epi16(c, 2)); };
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

template <PixelFormat F, bool Linear>
void Gather(const Texture& tex, int n, Chunk& k) {
  const uint8_t* base = tex.pixels;
  for (int i = 0; i < n; i += 8) {
    Planes c = Fetch<F>(base, k.t00 + i);
    if constexpr (Linear) {
      const Planes c10 = Fetch<F>(base, k.t10 + i), c01 = Fetch<F>(base, k.t01 + i),
                   c11 = Fetch<F>(base, k.t11 + i);
      const __m128i wx = Load128(k.wx + i), wy = Load128(k.wy + i);
      const __m128i iwx = _mm_sub_epi16(Splat16(256), wx), iwy = _mm_sub_epi16(Splat16(256), wy);
      c.a = Filter(c.a, c10.a, c01.a, c11.a, iwx, wx, iwy, wy);
      c.r = Filter(c.r, c10.r, c01.r, c11.r, iwx, wx, iwy, wy);
      c.g = Filter(c.g, c10.g, c01.g, c11.g, iwx, wx, iwy, wy);
      c.b = Filter(c.b, c10.b, c01.b, c11.b, iwx, wx, iwy, wy);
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
