#pragma once
// Blend: each of r, g, b becomes min(255, (s x F(src) + t x F(dst) + 127) / 255), where a
// factor is 0, 255, the source alpha, 255 less it, the target channel or 255 less it; the
// target's alpha is kept. Without blending the source colour is written with alpha 255.
#include <cstdint>

#include "platform/raster3d/raster3d_run_table.h"
#include "platform/raster3d/raster3d_stage_fetch.h"

namespace platform::raster {
namespace {

constexpr BlendFactor SrcOf(uint8_t pair) { return BlendFactor(pair / 6); }
constexpr BlendFactor DstOf(uint8_t pair) { return BlendFactor(pair % 6); }

template <class W, BlendFactor F>
[[gnu::always_inline]] inline typename W::V FactorOf(typename W::V srcAlpha, typename W::V dst) {
  if constexpr (F == BlendFactor::Zero) return W::Set(0);
  if constexpr (F == BlendFactor::One) return W::Set(255);
  if constexpr (F == BlendFactor::SrcAlpha) return srcAlpha;
  if constexpr (F == BlendFactor::InvSrcAlpha) return W::Sub(W::Set(255), srcAlpha);
  if constexpr (F == BlendFactor::DestColor) return dst;
  if constexpr (F == BlendFactor::InvDestColor) return W::Sub(W::Set(255), dst);
  return W::Set(0);
}

// (s sf + t df + 127) / 255 limited to 255: the sum saturates at 65535, which is past 255 x
// 255 + 254 anyway, and (x + 1 + x / 256) / 256 divides the rest exactly.
template <class W, uint8_t P>
[[gnu::always_inline]] inline typename W::V MixChannel(typename W::V s, typename W::V t,
                                                       typename W::V srcAlpha) {
  auto sum = W::Set(127);
  if constexpr (SrcOf(P) != BlendFactor::Zero)
    sum = W::AddSat(sum, W::Mul(s, FactorOf<W, SrcOf(P)>(srcAlpha, t)));
  if constexpr (DstOf(P) != BlendFactor::Zero)
    sum = W::AddSat(sum, W::Mul(t, FactorOf<W, DstOf(P)>(srcAlpha, t)));
  const auto rounded = W::AddSat(W::AddSat(sum, W::Set(1)), W::template Right<8>(sum));
  return W::template Right<8>(rounded);
}

// The same for the source-alpha pair, s a + t (255 - a) + 127, which never passes 65152:
// the division by 255 as x 32897 >> 23, exact for every 16-bit number.
template <class W>
[[gnu::always_inline]] inline typename W::V AlphaMix(typename W::V s, typename W::V t,
                                                     typename W::V srcAlpha) {
  const auto sum =
      W::Add(W::Add(W::Mul(s, srcAlpha), W::Set(127)), W::Mul(t, W::Sub(W::Set(255), srcAlpha)));
  return W::template Right<7>(W::MulHigh(sum, W::Set(32897)));
}

// Whether a factor of the pair is the target's colour.
constexpr bool ReadsTargetColour(uint8_t p) {
  auto reads = [](BlendFactor f) {
    return f == BlendFactor::DestColor || f == BlendFactor::InvDestColor;
  };
  return p != kNoBlend && (reads(SrcOf(p)) || reads(DstOf(p)));
}

// Whether the pair reads the target (blending does, but for factors that drop it).
constexpr bool ReadsTarget(uint8_t p) {
  return p != kNoBlend && (DstOf(p) != BlendFactor::Zero || SrcOf(p) == BlendFactor::DestColor ||
                           SrcOf(p) == BlendFactor::InvDestColor);
}

template <class W, uint8_t P>
[[gnu::always_inline]] inline Px<W> Blend(const Px<W>& s, const Px<W>& t) {
  if constexpr (P == kNoBlend) {
    return {W::Set(255), s.r, s.g, s.b};
  } else {
    return {t.a, MixChannel<W, P>(s.r, t.r, s.a), MixChannel<W, P>(s.g, t.g, s.a),
            MixChannel<W, P>(s.b, t.b, s.a)};
  }
}

}  // namespace
}  // namespace platform::raster
