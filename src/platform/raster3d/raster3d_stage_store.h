#pragma once
// Store: the target's pixels read as 8-bit channels, and the colour written back. 5-6-5
// targets take the ordered 4 x 4 dither when asked, (c - c / 2^bits + threshold / 2^(bits-4))
// >> (8 - bits) a channel, else the channel's top bits; 32-bit targets with alpha keep what the
// blend gives (255 unblended), those without get 0 in the top byte. Pixels that failed the
// depth test keep the target's value as it was.
#include <cstdint>
#include <cstring>

#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_run_table.h"
#include "platform/raster3d/raster3d_stage_fetch.h"

namespace platform::raster {
namespace {

constexpr int BytesOf(RunTarget t) {
  return t == RunTarget::P565 || t == RunTarget::P565Dither ? 2 : 4;
}

// The target's pixels of a group: as channels, and as they are in memory.
template <class W, RunTarget T>
struct TargetGroup {
  Px<W> c;
  typename W::V raw;  // 5-6-5 targets
};

template <class W, RunTarget T>
[[gnu::always_inline]] inline TargetGroup<W, T> ReadTarget(const uint8_t* p) {
  TargetGroup<W, T> t;
  if constexpr (BytesOf(T) == 4) {
    W::Split(W::LoadRaw(p), t.c.a, t.c.r, t.c.g, t.c.b);
  } else {
    t.raw = W::Load(p);
    t.c = Decode<W, PixelFormat::Rgb565>(t.raw);
  }
  return t;
}

// The row's dither thresholds from column x on, a lane each (the pattern repeats every four
// columns, so every group of the row has the same).
template <class W>
inline typename W::V Thresholds(int x, int y) {
  alignas(32) uint16_t t[W::N];
  for (int j = 0; j < W::N; ++j) t[j] = kDither4x4[y & 3][(x + j) & 3];
  return W::Load(t);
}

template <class W, int Bits>
[[gnu::always_inline]] inline typename W::V Dithered(typename W::V c, typename W::V threshold) {
  const auto level = W::Sub(c, W::template Right<Bits>(c));
  return W::template Right<8 - Bits>(W::Add(level, W::template Right<Bits - 4>(threshold)));
}

// A group's colour as 5-6-5 pixels.
template <class W, RunTarget T>
[[gnu::always_inline]] inline typename W::V Pack565(const Px<W>& c, typename W::V threshold) {
  if constexpr (T == RunTarget::P565Dither) {
    return W::Or(W::Or(W::template Left<11>(Dithered<W, 5>(c.r, threshold)),
                       W::template Left<5>(Dithered<W, 6>(c.g, threshold))),
                 Dithered<W, 5>(c.b, threshold));
  } else {
    return W::Or(W::Or(W::template Left<8>(W::And(c.r, W::Set(0xF8))),
                       W::template Left<3>(W::And(c.g, W::Set(0xFC)))),
                 W::template Right<3>(c.b));
  }
}

// Writes the group's colour `c` over the target read as `t` (`masked`: where `mask` is set).
template <class W, RunTarget T, bool Blended>
[[gnu::always_inline]] inline void Write(uint8_t* p, const Px<W>& c, const TargetGroup<W, T>& t,
                                         bool masked, typename W::V mask, typename W::V threshold) {
  if constexpr (BytesOf(T) == 4) {
    Px<W> out = c;
    if constexpr (T == RunTarget::X8888) out.a = W::Set(0);
    if constexpr (T == RunTarget::A8888 && !Blended) out.a = W::Set(255);
    if (masked) {
      out.a = W::Select(mask, out.a, t.c.a);
      out.r = W::Select(mask, out.r, t.c.r);
      out.g = W::Select(mask, out.g, t.c.g);
      out.b = W::Select(mask, out.b, t.c.b);
    }
    W::Join(out.a, out.r, out.g, out.b, p);
  } else {
    typename W::V v = Pack565<W, T>(c, threshold);
    if (masked) v = W::Select(mask, v, t.raw);
    W::Store(p, v);
  }
}

// A colour-keyed group, each pixel the source (where `take` is set) or the target as it is,
// with the top byte the store gives drawn pixels (`drawn`).
template <class W, RunTarget T>
[[gnu::always_inline]] inline void WriteKeyed(uint8_t* p, const Px<W>& c, typename W::V take,
                                              bool masked, typename W::V drawn,
                                              typename W::V threshold) {
  if constexpr (BytesOf(T) == 4) {
    const auto source = W::JoinRaw(c.a, c.r, c.g, c.b);
    const auto target = W::LoadRaw(p);
    auto out = W::SelectRaw(take, source, target);
    if constexpr (T == RunTarget::X8888) {
      // Targets without alpha: 0 in the top byte of every pixel drawn.
      const auto cleared = W::AndRaw(out, W::SplatRaw(0x00FFFFFF));
      out = masked ? W::SelectRaw(drawn, cleared, target) : cleared;
    } else {
      out = W::BitsRaw(out, 0x00FFFFFF, target);  // blending keeps the target's alpha
    }
    W::StoreRaw(p, out);
  } else {
    W::Store(p, W::Select(take, Pack565<W, T>(c, threshold), W::Load(p)));
  }
}

// The same for point-sampled 8-8-8-8 texels taken as they are (no colour multiplies them):
// each pixel the texel where its alpha is 255, else the target. False, with nothing written,
// where some texel's alpha is neither.
template <class W, RunTarget T>
[[gnu::always_inline]] inline bool WriteKeyedTexels(uint8_t* p, const typename W::Raw& texels,
                                                    bool masked, typename W::V drawn) {
  static_assert(BytesOf(T) == 4);
  if (!W::TopWhole(texels)) return false;
  const auto target = W::LoadRaw(p);
  const auto pass = W::Widen(drawn);
  const auto take = masked ? W::AndRaw(W::Top(texels), pass) : W::Top(texels);
  auto out = W::Choose(take, texels, target);
  if constexpr (T == RunTarget::X8888) {
    const auto cleared = W::AndRaw(out, W::SplatRaw(0x00FFFFFF));
    out = masked ? W::Choose(pass, cleared, target) : cleared;
  } else {
    out = W::BitsRaw(out, 0x00FFFFFF, target);
  }
  W::StoreRaw(p, out);
  return true;
}

}  // namespace
}  // namespace platform::raster
