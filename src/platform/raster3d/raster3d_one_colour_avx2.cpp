// One colour over 16 and 32-bit targets, 256 bits a step: the SSE2 loops' arithmetic lane for
// lane (byte and 16-bit lanes alone, or steps that stay within their 128-bit halves), so the
// pixels are the same. The colour's own share of each blend sum is worked out once per span.
#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/raster3d/raster3d_chunk.h"
#include "platform/raster3d/raster3d_one_colour.h"
#include "platform/raster3d/raster3d_wide.h"

namespace platform::raster {

namespace {

#define ORV_WIDE __attribute__((target("avx2")))

using V = __m256i;

using wide::FactorOf;
using wide::Splat;

ORV_WIDE inline V Load(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
ORV_WIDE inline void Store(void* p, V v) { _mm256_storeu_si256(static_cast<V*>(p), v); }

constexpr bool ReadsTarget(BlendFactor f) {
  return f == BlendFactor::DestColor || f == BlendFactor::InvDestColor;
}

// Blends of one colour that add the same amount to every target channel.
template <bool Blend, BlendFactor S, BlendFactor D>
constexpr bool AddsConstant() {
  return Blend && D == BlendFactor::One && !ReadsTarget(S);
}

// 127 + s * sf saturated, the start of every blend sum; the same for every pixel unless the
// source factor reads the target.
template <BlendFactor S>
ORV_WIDE inline V SourceShare(V s, V srcAlpha, V t) {
  if constexpr (S == BlendFactor::Zero) return Splat(127);
  return _mm256_adds_epu16(Splat(127), _mm256_mullo_epi16(s, FactorOf<S>(srcAlpha, t)));
}

// (s * sf + t * df + 127) / 255 limited to 255, the SSE2 Mix's saturating sums.
template <BlendFactor S, BlendFactor D>
ORV_WIDE inline V Mix(V s, V t, V srcAlpha, V share) {
  V sum = ReadsTarget(S) ? SourceShare<S>(s, srcAlpha, t) : share;
  if constexpr (D != BlendFactor::Zero)
    sum = _mm256_adds_epu16(sum, _mm256_mullo_epi16(t, FactorOf<D>(srcAlpha, t)));
  return wide::BlendDiv255(sum);
}

// A span of n pixels, 32 bytes (`Group` pixels) a step: `blend` gives a group's pixels from
// the target as it was. The first group and the last two may be unaligned and overlap the
// others: each is blended before anything it overlaps is stored, so the pixels they share
// get the same value twice; the groups between are stored at 32-byte boundaries, in order.
template <int Bytes, auto Blend, class Colour>
ORV_WIDE inline void WriteGroups(uint8_t* target, int n, const Chunk& k, const Colour& given) {
  // A copy that no store to the target can reach: its lanes stay in registers through the loop
  // instead of being read again after every store.
  const Colour c = given;
  constexpr int kGroup = 32 / Bytes;
  if (n < kGroup) {
    // A short span goes through a copy, so nothing past it is touched.
    alignas(32) uint8_t part[32];
    std::memcpy(part, target, size_t(n) * Bytes);
    Store(part, Blend(part, k, 0, c));
    std::memcpy(target, part, size_t(n) * Bytes);
    return;
  }
  const V first = Blend(target, k, 0, c);
  const int misalign = int(reinterpret_cast<uintptr_t>(target) & 31);
  int i = misalign % Bytes ? kGroup : (32 - misalign) % 32 / Bytes;
  if (i == 0) i = kGroup;
  // Whole groups that stay clear of the last one; 32-bit pixels two groups (64 bytes) a
  // step, where the few lanes of their colour leave registers for both (the 5-6-5 loops have
  // too many lanes for that).
  for (; Bytes == 4 && i + 3 * kGroup <= n; i += 2 * kGroup) {
    const V a = Blend(target + i * Bytes, k, i, c);
    const V b = Blend(target + (i + kGroup) * Bytes, k, i + kGroup, c);
    Store(target + i * Bytes, a);
    Store(target + (i + kGroup) * Bytes, b);
  }
  for (; i + 2 * kGroup <= n; i += kGroup)
    Store(target + i * Bytes, Blend(target + i * Bytes, k, i, c));
  const V last = Blend(target + (n - kGroup) * Bytes, k, n - kGroup, c);
  if (i < n - kGroup) Store(target + i * Bytes, Blend(target + i * Bytes, k, i, c));
  Store(target, first);
  Store(target + (n - kGroup) * Bytes, last);
}

// What a 32-bit span needs of the colour: its channels as 16-bit lanes (b, g, r, a per pixel),
// alpha in every lane, the source's share of the sums, the bytes added by constant blends,
// the colour as pixels and the target's alpha bits.
struct One32 {
  V colour, alpha, share, add, pixels, keep, keepAlpha;
};

template <BlendFactor S>
ORV_WIDE inline One32 Colour32(const Chunk& k) {
  One32 c;
  const uint64_t lanes = uint64_t(k.ob[0]) | uint64_t(k.og[0]) << 16 | uint64_t(k.or_[0]) << 32 |
                         uint64_t(k.oa[0]) << 48;
  c.colour = _mm256_set1_epi64x(int64_t(lanes));
  c.alpha = Splat(k.oa[0]);
  c.share = SourceShare<S>(c.colour, c.alpha, _mm256_setzero_si256());
  c.add = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k.oneAdd)));
  c.pixels = _mm256_packus_epi16(c.colour, c.colour);
  c.keep = _mm256_set1_epi32(int(k.alphaKeep));
  c.keepAlpha = _mm256_set1_epi32(int(0x00FFFFFFu | k.alphaKeep));
  return c;
}

// Eight pixels of the span from index i over `p`: the pixels to store.
template <bool Masked, bool Blend, BlendFactor S, BlendFactor D>
ORV_WIDE inline V BlendOne32(const uint8_t* p, const Chunk& k, int i, const One32& c) {
  const V old = Load(p);
  V v;
  if constexpr (AddsConstant<Blend, S, D>()) {
    // Alpha adds nothing, so the sum holds the target's alpha: only targets without alpha
    // take it out.
    v = _mm256_and_si256(_mm256_adds_epu8(old, c.add), c.keepAlpha);
  } else if constexpr (Blend) {
    const V zero = _mm256_setzero_si256();
    const V lo = Mix<S, D>(c.colour, _mm256_unpacklo_epi8(old, zero), c.alpha, c.share);
    const V hi = Mix<S, D>(c.colour, _mm256_unpackhi_epi8(old, zero), c.alpha, c.share);
    v = _mm256_packus_epi16(lo, hi);
  } else {
    v = c.pixels;
  }
  if constexpr (!AddsConstant<Blend, S, D>()) {
    v = _mm256_and_si256(v, _mm256_set1_epi32(0x00FFFFFF));
    // Blending keeps the target's alpha, opaque drawing sets it; targets without alpha get 0.
    v = _mm256_or_si256(v, _mm256_and_si256(Blend ? old : _mm256_set1_epi32(-1), c.keep));
  }
  if constexpr (Masked) {
    const V m = _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(k.mask + i)));
    v = _mm256_blendv_epi8(old, v, m);
  }
  return v;
}

template <bool Masked, bool Blend, BlendFactor S, BlendFactor D>
ORV_WIDE void WriteOne32(uint8_t* target, int n, const Chunk& k) {
  WriteGroups<4, BlendOne32<Masked, Blend, S, D>>(target, n, k, Colour32<S>(k));
}

// What a 5-6-5 span needs of the colour: its channels, alpha and shares as planes, the
// amounts constant blends add, and the row's dither thresholds by first column modulo 4.
struct One16 {
  V r, g, b, alpha, shareR, shareG, shareB, addR, addG, addB;
  V dither[4];
};

template <BlendFactor S>
ORV_WIDE inline One16 Colour16(const Chunk& k) {
  One16 c;
  c.r = Splat(k.or_[0]);
  c.g = Splat(k.og[0]);
  c.b = Splat(k.ob[0]);
  c.alpha = Splat(k.oa[0]);
  const V zero = _mm256_setzero_si256();
  c.shareR = SourceShare<S>(c.r, c.alpha, zero);
  c.shareG = SourceShare<S>(c.g, c.alpha, zero);
  c.shareB = SourceShare<S>(c.b, c.alpha, zero);
  c.addR = Splat(k.oneAdd[2]);
  c.addG = Splat(k.oneAdd[1]);
  c.addB = Splat(k.oneAdd[0]);
  for (int phase = 0; phase < 4; ++phase)
    c.dither[phase] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.dither[phase])));
  return c;
}

ORV_WIDE inline V Expand5(V c) {
  return _mm256_or_si256(_mm256_slli_epi16(c, 3), _mm256_srli_epi16(c, 2));
}

// DitherChannel of sixteen pixels' channel (0..255) by their thresholds.
template <int Bits>
ORV_WIDE inline V DitherPlane(V c, V threshold) {
  const V level = _mm256_sub_epi16(c, _mm256_srli_epi16(c, Bits));
  return _mm256_srli_epi16(_mm256_add_epi16(level, _mm256_srli_epi16(threshold, Bits - 4)),
                           8 - Bits);
}

// A blended channel when the blend adds a constant: t + (s * sf + 127) / 255, limited.
ORV_WIDE inline V AddLimited(V t, V add) {
  return _mm256_min_epi16(_mm256_add_epi16(t, add), Splat(255));
}

// Sixteen pixels of the span from index i over `p`, a 5-6-5 target: the pixels to store.
template <bool Dither, bool Masked, bool Blend, BlendFactor S, BlendFactor D>
ORV_WIDE inline V BlendOne16(const uint8_t* p, const Chunk& k, int i, const One16& c) {
  const V old = Load(p);
  V r = c.r, g = c.g, b = c.b;
  if constexpr (Blend) {
    const V tr = Expand5(_mm256_srli_epi16(old, 11));
    const V g6 = _mm256_and_si256(_mm256_srli_epi16(old, 5), Splat(63));
    const V tg = _mm256_or_si256(_mm256_slli_epi16(g6, 2), _mm256_srli_epi16(g6, 4));
    const V tb = Expand5(_mm256_and_si256(old, Splat(31)));
    if constexpr (AddsConstant<Blend, S, D>()) {
      r = AddLimited(tr, c.addR);
      g = AddLimited(tg, c.addG);
      b = AddLimited(tb, c.addB);
    } else {
      r = Mix<S, D>(c.r, tr, c.alpha, c.shareR);
      g = Mix<S, D>(c.g, tg, c.alpha, c.shareG);
      b = Mix<S, D>(c.b, tb, c.alpha, c.shareB);
    }
  }
  V v;
  if constexpr (Dither) {
    const V threshold = c.dither[(k.x + i) & 3];
    v = _mm256_or_si256(_mm256_slli_epi16(DitherPlane<5>(r, threshold), 11),
                        _mm256_slli_epi16(DitherPlane<6>(g, threshold), 5));
    v = _mm256_or_si256(v, DitherPlane<5>(b, threshold));
  } else {
    v = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, Splat(0xF8)), 8),
                        _mm256_slli_epi16(_mm256_and_si256(g, Splat(0xFC)), 3));
    v = _mm256_or_si256(v, _mm256_srli_epi16(b, 3));
  }
  if constexpr (Masked) {
    const V m = _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k.mask + i)));
    v = _mm256_blendv_epi8(old, v, m);
  }
  return v;
}

template <bool Dither, bool Masked, bool Blend, BlendFactor S, BlendFactor D>
ORV_WIDE void WriteOne16(uint8_t* target, int n, const Chunk& k) {
  WriteGroups<2, BlendOne16<Dither, Masked, Blend, S, D>>(target, n, k, Colour16<S>(k));
}

constexpr BlendFactor kFactors[6] = {BlendFactor::Zero,      BlendFactor::One,
                                     BlendFactor::SrcAlpha,  BlendFactor::InvSrcAlpha,
                                     BlendFactor::DestColor, BlendFactor::InvDestColor};

// Loops by target depth (2 or 4 bytes), dithering (16-bit only) and mask; the last entry is
// drawing without a blend, the others the blend pairs by source factor, then destination.
template <int Bytes, bool Dither, bool Masked, BlendFactor S, BlendFactor D, bool Blend = true>
constexpr SpanDrawer::WriteFn Loop() {
  if constexpr (Bytes == 4)
    return WriteOne32<Masked, Blend, S, D>;
  else
    return WriteOne16<Dither, Masked, Blend, S, D>;
}

template <int Bytes, bool Dither, bool Masked, size_t... I>
constexpr std::array<SpanDrawer::WriteFn, 37> Table(std::index_sequence<I...>) {
  return {Loop<Bytes, Dither, Masked, kFactors[I / 6], kFactors[I % 6]>()...,
          Loop<Bytes, Dither, Masked, BlendFactor::One, BlendFactor::Zero, false>()};
}

template <int Bytes, bool Dither, bool Masked>
SpanDrawer::WriteFn Pick(const SpanTriangle& t) {
  static constexpr auto table = Table<Bytes, Dither, Masked>(std::make_index_sequence<36>{});
  return table[t.blend ? size_t(t.src) * 6 + size_t(t.dst) : 36];
}

bool allowWide = true;

}  // namespace

bool HasWideUnit() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide && allowWide;
}

void AllowWideUnit(bool allow) { allowWide = allow; }

SpanDrawer::WriteFn ChooseWriteOneWide(const SpanTriangle& t, bool masked) {
  if (!HasWideUnit()) return nullptr;
  if (t.bytes == 4) return masked ? Pick<4, false, true>(t) : Pick<4, false, false>(t);
  if (t.dither) return masked ? Pick<2, true, true>(t) : Pick<2, true, false>(t);
  return masked ? Pick<2, false, true>(t) : Pick<2, false, false>(t);
}

}  // namespace platform::raster
