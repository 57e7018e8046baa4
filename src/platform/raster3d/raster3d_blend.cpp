// Colour stages of the span loops: the source colour times the diffuse colour plus the
// specular colour, then blended with the target by the state's factors and written, eight
// pixels at a time, with the same integer rounding as one pixel at a time.
#include <array>
#include <cstring>
#include <utility>

#include "platform/raster3d/raster3d_chunk.h"
#include "platform/raster3d/raster3d_one_colour.h"
#include "platform/raster3d/raster3d_simd.h"

namespace platform::raster {

namespace {

template <bool AlphaOnly, bool Specular>
void Modulate(int n, Chunk& k) {
  for (int i = 0; i < n; i += 8) {
    __m128i r = MulDiv255(Load128(k.r + i), Load128(k.mr + i));
    __m128i g = MulDiv255(Load128(k.g + i), Load128(k.mg + i));
    __m128i b = MulDiv255(Load128(k.b + i), Load128(k.mb + i));
    __m128i a = Load128(k.a + i);
    if constexpr (!AlphaOnly) a = MulDiv255(a, Load128(k.ma + i));
    if constexpr (Specular) {
      const __m128i zero = _mm_setzero_si128(), full = Splat16(255);
      auto add = [&](__m128i c, const int16_t* s) {
        return _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(c, Load128(s + i)), zero), full);
      };
      r = add(r, k.sr);
      g = add(g, k.sg);
      b = add(b, k.sb);
    }
    Store128(k.oa + i, a);
    Store128(k.or_ + i, r);
    Store128(k.og + i, g);
    Store128(k.ob + i, b);
  }
}

template <BlendFactor F>
[[gnu::always_inline]] inline __m128i FactorOf(__m128i srcAlpha, __m128i dst) {
  if constexpr (F == BlendFactor::Zero) return _mm_setzero_si128();
  if constexpr (F == BlendFactor::One) return Splat16(255);
  if constexpr (F == BlendFactor::SrcAlpha) return srcAlpha;
  if constexpr (F == BlendFactor::InvSrcAlpha) return _mm_sub_epi16(Splat16(255), srcAlpha);
  if constexpr (F == BlendFactor::DestColor) return dst;
  if constexpr (F == BlendFactor::InvDestColor) return _mm_sub_epi16(Splat16(255), dst);
  return _mm_setzero_si128();
}

// (s * sf + t * df + 127) / 255 limited to 255.
template <BlendFactor S, BlendFactor D>
[[gnu::always_inline]] inline __m128i Mix(__m128i s, __m128i t, __m128i srcAlpha) {
  __m128i sum = Splat16(127);
  if constexpr (S != BlendFactor::Zero)
    sum = _mm_adds_epu16(sum, _mm_mullo_epi16(s, FactorOf<S>(srcAlpha, t)));
  if constexpr (D != BlendFactor::Zero)
    sum = _mm_adds_epu16(sum, _mm_mullo_epi16(t, FactorOf<D>(srcAlpha, t)));
  return BlendDiv255(sum);
}

template <bool Blend, BlendFactor S, BlendFactor D>
[[gnu::always_inline]] inline Planes Combine(const Planes& s, const Planes& t) {
  if constexpr (!Blend) return {Splat16(255), s.r, s.g, s.b};
  return {t.a, Mix<S, D>(s.r, t.r, s.a), Mix<S, D>(s.g, t.g, s.a), Mix<S, D>(s.b, t.b, s.a)};
}

// Eight pixels of the chunk from index i over `p`, a 32-bit target: the pixels to store.
template <bool Masked, bool Blend, BlendFactor S, BlendFactor D>
[[gnu::always_inline]] inline void Blend32(const uint8_t* p, const Chunk& k, int i, __m128i& lo,
                                           __m128i& hi) {
  const __m128i oldLo = Load128(p), oldHi = Load128(p + 16);
  const Planes s{Load128(k.oa + i), Load128(k.or_ + i), Load128(k.og + i), Load128(k.ob + i)};
  Planes c = Combine<Blend, S, D>(s, ToPlanes(oldLo, oldHi));
  FromPlanes(c, lo, hi);
  const __m128i keep = _mm_set1_epi32(int(0x00FFFFFFu | k.alphaKeep));
  lo = _mm_and_si128(lo, keep);
  hi = _mm_and_si128(hi, keep);
  if constexpr (Masked) {
    __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k.mask + i));
    m = _mm_unpacklo_epi8(m, m);
    const __m128i mLo = _mm_unpacklo_epi16(m, m), mHi = _mm_unpackhi_epi16(m, m);
    lo = _mm_or_si128(_mm_and_si128(lo, mLo), _mm_andnot_si128(mLo, oldLo));
    hi = _mm_or_si128(_mm_and_si128(hi, mHi), _mm_andnot_si128(mHi, oldHi));
  }
}

// DitherChannel of eight pixels' channel c (0..255) by their thresholds.
template <int Bits>
[[gnu::always_inline]] inline __m128i DitherPlane(__m128i c, __m128i threshold) {
  const __m128i level = _mm_sub_epi16(c, _mm_srli_epi16(c, Bits));
  return _mm_srli_epi16(_mm_add_epi16(level, _mm_srli_epi16(threshold, Bits - 4)), 8 - Bits);
}

// Eight pixels over a 5-6-5 target, dithered by the row's thresholds: the pixels to store.
template <bool Dither, bool Masked, bool Blend, BlendFactor S, BlendFactor D>
[[gnu::always_inline]] inline void Blend16(const uint8_t* p, const Chunk& k, int i, __m128i& v,
                                           __m128i&) {
  const __m128i old = Load128(p);
  auto expand5 = [](__m128i c) { return _mm_or_si128(_mm_slli_epi16(c, 3), _mm_srli_epi16(c, 2)); };
  const __m128i g6 = _mm_and_si128(_mm_srli_epi16(old, 5), Splat16(63));
  const Planes t{Splat16(255), expand5(_mm_srli_epi16(old, 11)),
                 _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4)),
                 expand5(_mm_and_si128(old, Splat16(31)))};
  const Planes s{Load128(k.oa + i), Load128(k.or_ + i), Load128(k.og + i), Load128(k.ob + i)};
  Planes c = Combine<Blend, S, D>(s, t);
  if constexpr (Dither) {
    const __m128i threshold = Load128(k.dither[(k.x + i) & 3]);
    v = _mm_or_si128(_mm_slli_epi16(DitherPlane<5>(c.r, threshold), 11),
                     _mm_slli_epi16(DitherPlane<6>(c.g, threshold), 5));
    v = _mm_or_si128(v, DitherPlane<5>(c.b, threshold));
  } else {
    v = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(c.r, Splat16(0xF8)), 8),
                     _mm_slli_epi16(_mm_and_si128(c.g, Splat16(0xFC)), 3));
    v = _mm_or_si128(v, _mm_srli_epi16(c.b, 3));
  }
  if constexpr (Masked) {
    __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k.mask + i));
    m = _mm_unpacklo_epi8(m, m);
    v = _mm_or_si128(_mm_and_si128(v, m), _mm_andnot_si128(m, old));
  }
}

template <int Bytes, bool Dither, bool Masked, bool Blend, BlendFactor S, BlendFactor D>
[[gnu::always_inline]] inline void BlendGroup(const uint8_t* p, const Chunk& k, int i, __m128i& a,
                                              __m128i& b) {
  if constexpr (Bytes == 2)
    Blend16<Dither, Masked, Blend, S, D>(p, k, i, a, b);
  else
    Blend32<Masked, Blend, S, D>(p, k, i, a, b);
}

template <int Bytes>
[[gnu::always_inline]] inline void StoreGroup(uint8_t* p, __m128i a, __m128i b) {
  Store128(p, a);
  if constexpr (Bytes == 4) Store128(p + 16, b);
}

template <int Bytes, bool Dither, bool Masked, bool Blend, BlendFactor S, BlendFactor D>
void Write(uint8_t* target, int n, const Chunk& k) {
  constexpr auto blend = BlendGroup<Bytes, Dither, Masked, Blend, S, D>;
  constexpr auto store = StoreGroup<Bytes>;
  __m128i a, b;
  if (n < 8) {
    // A short span goes through a copy, so nothing past it is touched.
    alignas(16) uint8_t part[8 * Bytes];
    std::memcpy(part, target, size_t(n) * Bytes);
    blend(part, k, 0, a, b);
    store(part, a, b);
    std::memcpy(target, part, size_t(n) * Bytes);
    return;
  }
  // The last eight pixels overlap the group before them: they are blended first, from the
  // target as it was, and stored last, so the pixels both cover get the same value twice.
  __m128i lastA, lastB;
  blend(target + (n - 8) * Bytes, k, n - 8, lastA, lastB);
  for (int i = 0; i + 8 < n; i += 8) {
    blend(target + i * Bytes, k, i, a, b);
    store(target + i * Bytes, a, b);
  }
  store(target + (n - 8) * Bytes, lastA, lastB);
}

// Blends of one colour that add the same amount to every target channel: the destination
// factor is one and the source factor does not depend on the target.
template <bool Blend, BlendFactor S, BlendFactor D>
constexpr bool AddsConstant() {
  return Blend && D == BlendFactor::One && S != BlendFactor::DestColor &&
         S != BlendFactor::InvDestColor;
}

// One colour over a 32-bit target, four pixels at a time with the channels side by side in
// their lanes (no regrouping into planes): the chunk's first colour is every pixel's.
// `colour` holds the pixel's channels in four lanes, twice; `add` the bytes added by blends
// that add a constant; `keep` the target's alpha bits.
template <bool Masked, bool Blend, BlendFactor S, BlendFactor D>
[[gnu::always_inline]] inline __m128i BlendOne32(const uint8_t* p, const Chunk& k, int i,
                                                 __m128i colour, __m128i alpha, __m128i add,
                                                 __m128i keep) {
  const __m128i old = Load128(p), zero = _mm_setzero_si128();
  __m128i v;
  if constexpr (AddsConstant<Blend, S, D>()) {
    // (s * sf + t * 255 + 127) / 255 limited to 255 is t + (s * sf + 127) / 255 limited.
    v = _mm_adds_epu8(old, add);
  } else {
    __m128i lo = _mm_unpacklo_epi8(old, zero), hi = _mm_unpackhi_epi8(old, zero);
    if constexpr (Blend) {
      lo = Mix<S, D>(colour, lo, alpha);
      hi = Mix<S, D>(colour, hi, alpha);
    } else {
      lo = hi = colour;
    }
    v = _mm_packus_epi16(lo, hi);
  }
  v = _mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF));
  // Blending keeps the target's alpha, opaque drawing sets it; targets without alpha get 0.
  v = _mm_or_si128(v, _mm_and_si128(Blend ? old : _mm_set1_epi32(-1), keep));
  if constexpr (Masked) {
    __m128i m = _mm_cvtsi32_si128(int(Load32(k.mask + i)));
    m = _mm_unpacklo_epi8(m, m);
    m = _mm_unpacklo_epi16(m, m);
    v = _mm_or_si128(_mm_and_si128(v, m), _mm_andnot_si128(m, old));
  }
  return v;
}

template <bool Masked, bool Blend, BlendFactor S, BlendFactor D>
void WriteOne32(uint8_t* target, int n, const Chunk& k) {
  // The colour in a pixel's four lanes (b, g, r, a), twice; alpha in all of them.
  const __m128i colour =
      _mm_setr_epi16(int16_t(k.ob[0]), int16_t(k.og[0]), int16_t(k.or_[0]), int16_t(k.oa[0]),
                     int16_t(k.ob[0]), int16_t(k.og[0]), int16_t(k.or_[0]), int16_t(k.oa[0]));
  const __m128i alpha = Splat16(k.oa[0]), add = Load128(k.oneAdd);
  const __m128i keep = _mm_set1_epi32(int(k.alphaKeep));
  auto blend = [&](const uint8_t* p, int i) [[gnu::always_inline]] {
    return BlendOne32<Masked, Blend, S, D>(p, k, i, colour, alpha, add, keep);
  };
  if (n < 4) {
    alignas(16) uint8_t part[16];
    std::memcpy(part, target, size_t(n) * 4);
    Store128(part, blend(part, 0));
    std::memcpy(target, part, size_t(n) * 4);
    return;
  }
  // As in Write: the last four overlap the group before and are blended first.
  const __m128i last = blend(target + (n - 4) * 4, n - 4);
  for (int i = 0; i + 4 < n; i += 4) Store128(target + i * 4, blend(target + i * 4, i));
  Store128(target + (n - 4) * 4, last);
}

constexpr BlendFactor kFactors[6] = {BlendFactor::Zero,      BlendFactor::One,
                                     BlendFactor::SrcAlpha,  BlendFactor::InvSrcAlpha,
                                     BlendFactor::DestColor, BlendFactor::InvDestColor};

template <int Bytes, bool Dither, bool Masked, size_t... I>
constexpr std::array<SpanDrawer::WriteFn, sizeof...(I)> BlendTable(std::index_sequence<I...>) {
  return {Write<Bytes, Dither, Masked, true, kFactors[I / 6], kFactors[I % 6]>...};
}

template <bool Masked, size_t... I>
constexpr std::array<SpanDrawer::WriteFn, sizeof...(I)> OneColourTable(std::index_sequence<I...>) {
  return {WriteOne32<Masked, true, kFactors[I / 6], kFactors[I % 6]>...};
}

template <bool Masked>
SpanDrawer::WriteFn WriteOneFor(const SpanTriangle& t) {
  static constexpr auto table = OneColourTable<Masked>(std::make_index_sequence<36>{});
  if (!t.blend) return WriteOne32<Masked, false, BlendFactor::One, BlendFactor::Zero>;
  return table[size_t(t.src) * 6 + size_t(t.dst)];
}

template <int Bytes, bool Dither, bool Masked>
SpanDrawer::WriteFn WriteFor(const SpanTriangle& t) {
  static constexpr auto table = BlendTable<Bytes, Dither, Masked>(std::make_index_sequence<36>{});
  if (!t.blend) return Write<Bytes, Dither, Masked, false, BlendFactor::One, BlendFactor::Zero>;
  return table[size_t(t.src) * 6 + size_t(t.dst)];
}

}  // namespace

SpanDrawer::ModulateFn ChooseModulate(const SpanTriangle& t) {
  if (t.alphaOnly) return t.specular ? Modulate<true, true> : Modulate<true, false>;
  return t.specular ? Modulate<false, true> : Modulate<false, false>;
}

SpanDrawer::WriteFn ChooseWriteOne(const SpanTriangle& t, bool masked) {
  if (SpanDrawer::WriteFn wide = ChooseWriteOneWide(t, masked)) return wide;
  if (t.bytes != 4) return ChooseWrite(t, masked);
  return masked ? WriteOneFor<true>(t) : WriteOneFor<false>(t);
}

SpanDrawer::WriteFn ChooseWriteOneSpan(const SpanTriangle& t) {
  // Every one-colour loop but the 16-bit SSE2 one (the planes loop, which reads the colour of
  // each pixel of the chunk) takes the colour from the first pixel alone.
  if (SpanDrawer::WriteFn wide = ChooseWriteOneWide(t, false)) return wide;
  return t.bytes == 4 ? WriteOneFor<false>(t) : nullptr;
}

SpanDrawer::WriteFn ChooseWrite(const SpanTriangle& t, bool masked) {
  if (t.bytes == 4) return masked ? WriteFor<4, false, true>(t) : WriteFor<4, false, false>(t);
  if (t.dither) return masked ? WriteFor<2, true, true>(t) : WriteFor<2, true, false>(t);
  return masked ? WriteFor<2, false, true>(t) : WriteFor<2, false, false>(t);
}

}  // namespace platform::raster
