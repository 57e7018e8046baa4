// Texture stages of the span loops: where each pixel reads the texture (the same double
// precision steps as one pixel at a time), then the texel fetch and filter, eight pixels at a
// time, into the chunk's source planes.
#include "platform/raster3d_chunk.h"
#include "platform/raster3d_simd.h"

namespace platform::raster {

namespace {

// Texture coordinates along the span: q, u * q and v * q step by their planes' x slopes from
// the cursor; the first pixel of a row takes the row's start values as they are. Leaves u
// and v of every pixel in `u` and `v`.
template <bool Affine>
void Steps(const SpanTriangle& t, double (&cursor)[3], bool first, int n, double* us,
           double* vs) {
  const double du = t.u.dx, dv = t.v.dx, dq = t.q.dx;
  double q = cursor[0], uq = cursor[1], vq = cursor[2];
  for (int i = 0; i < n; ++i) {
    if (i || !first) {
      uq += du;
      vq += dv;
      q += dq;
    }
    const double r = Affine ? t.invQ : (q != 0 ? 1.0 / q : 0);
    us[i] = uq * r;
    vs[i] = vq * r;
  }
  cursor[0] = q, cursor[1] = uq, cursor[2] = vq;
}

// One axis of the linear filter for pixels i and i + 1 (BilinearAxis two at a time): the
// texel before, the one after and the weight of the one after. False when a coordinate is
// out of reach or needs wrapping from further away than one texture; the caller then takes
// the pair one pixel at a time.
[[gnu::always_inline]] inline bool AxisPair(__m128d c, int size, __m128i& i0, __m128i& i1,
                                            __m128i& w) {
  const __m128d t = _mm_sub_pd(_mm_mul_pd(c, _mm_set1_pd(double(size))), _mm_set1_pd(0.5));
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), t);
  if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(kTexelLimit))) != 3) return false;
  __m128i ti = _mm_cvttpd_epi32(t);
  __m128d tf = _mm_cvtepi32_pd(ti);
  const __m128d above = _mm_cmpgt_pd(tf, t);  // truncated upwards: one less
  tf = _mm_sub_pd(tf, _mm_and_pd(above, _mm_set1_pd(1.0)));
  ti = _mm_add_epi32(ti, _mm_shuffle_epi32(_mm_castpd_si128(above), _MM_SHUFFLE(3, 3, 2, 0)));
  w = _mm_cvttpd_epi32(_mm_mul_pd(_mm_sub_pd(t, tf), _mm_set1_pd(256.0)));
  const __m128i sz = _mm_set1_epi32(size);
  __m128i inside = _mm_and_si128(_mm_cmpgt_epi32(ti, _mm_set1_epi32(-1)), _mm_cmplt_epi32(ti, sz));
  if ((_mm_movemask_epi8(inside) & 0xFF) != 0xFF) {
    // Wrapped from outside the texture: the two lanes one at a time.
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), ti);
    ti = _mm_setr_epi32(WrapIndex(lanes[0], size), WrapIndex(lanes[1], size), 0, 0);
  }
  const __m128i next = _mm_add_epi32(ti, _mm_set1_epi32(1));
  i0 = ti;
  i1 = _mm_andnot_si128(_mm_cmpeq_epi32(next, sz), next);
  return true;
}

// Byte offsets y * pitch + x * bytes of two texels (x, y in the low two 32-bit lanes, both
// within the texture) as two 64-bit lanes.
template <int Bpp>
[[gnu::always_inline]] inline __m128i Offsets(__m128i x, __m128i y, __m128i pitch) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rows = _mm_mul_epu32(_mm_unpacklo_epi32(y, zero), pitch);
  const __m128i cols = _mm_unpacklo_epi32(_mm_slli_epi32(x, Bpp == 4 ? 2 : 1), zero);
  return _mm_add_epi64(rows, cols);
}

template <bool Linear, bool Affine, int Bpp>
void Coords(const SpanTriangle& t, double (&cursor)[3], bool first, int n, Chunk& k) {
  const Texture& tex = t.texture;
  const ptrdiff_t pitch = tex.pitch;
  const int w = tex.width, h = tex.height;
  alignas(16) double us[kChunk], vs[kChunk];
  Steps<Affine>(t, cursor, first, n, us, vs);
  if constexpr (Linear) {
    const __m128i pitches = _mm_set1_epi64x(pitch);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
      __m128i x0, x1, wx, y0, y1, wy;
      if (!AxisPair(_mm_load_pd(us + i), w, x0, x1, wx) ||
          !AxisPair(_mm_load_pd(vs + i), h, y0, y1, wy))
        break;
      Store128(k.t00 + i, Offsets<Bpp>(x0, y0, pitches));
      Store128(k.t10 + i, Offsets<Bpp>(x1, y0, pitches));
      Store128(k.t01 + i, Offsets<Bpp>(x0, y1, pitches));
      Store128(k.t11 + i, Offsets<Bpp>(x1, y1, pitches));
      const __m128i weights = _mm_unpacklo_epi32(wx, wy);  // wx0 wy0 wx1 wy1
      k.wx[i] = uint16_t(_mm_cvtsi128_si32(weights));
      k.wy[i] = uint16_t(_mm_cvtsi128_si32(_mm_srli_si128(weights, 4)));
      k.wx[i + 1] = uint16_t(_mm_cvtsi128_si32(_mm_srli_si128(weights, 8)));
      k.wy[i + 1] = uint16_t(_mm_cvtsi128_si32(_mm_srli_si128(weights, 12)));
    }
    for (; i < n; ++i) {
      const Bilinear b = BilinearTaps(us[i], vs[i], w, h);
      const ptrdiff_t r0 = b.y0 * pitch, r1 = b.y1 * pitch;
      k.t00[i] = r0 + b.x0 * Bpp;
      k.t10[i] = r0 + b.x1 * Bpp;
      k.t01[i] = r1 + b.x0 * Bpp;
      k.t11[i] = r1 + b.x1 * Bpp;
      k.wx[i] = uint16_t(b.wx);
      k.wy[i] = uint16_t(b.wy);
    }
  } else {
    for (int i = 0; i < n; ++i)
      k.t00[i] = Wrap(vs[i] * h, h) * pitch + ptrdiff_t(Wrap(us[i] * w, w)) * Bpp;
  }
  // The lanes past the span read texel 0 so that whole groups of eight can be fetched.
  for (int i = n; i % 8; ++i) {
    k.t00[i] = k.t10[i] = k.t01[i] = k.t11[i] = 0;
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
