#pragma once
// 256-bit building blocks shared by the rasterizer's AVX2 loops: sixteen 16-bit lanes a
// register. Only for files whose loops run behind the run-time check for the wide unit.
#include <immintrin.h>

#include <cstdint>

#include "common/wide_unit.h"
#include "platform/raster3d/raster3d.h"

namespace platform::raster::wide {

ORV_WIDE_UNIT_BEGIN

[[gnu::always_inline]] inline __m256i Splat(int v) { return _mm256_set1_epi16(int16_t(v)); }

// (x + 1 + x / 256) / 256 limited to 255, for any 16-bit x: the blend's rounding division by
// 255, where sums of 65280 and more (saturated) are full.
[[gnu::always_inline]] inline __m256i BlendDiv255(__m256i x) {
  const __m256i s = _mm256_adds_epu16(_mm256_adds_epu16(x, Splat(1)), _mm256_srli_epi16(x, 8));
  return _mm256_srli_epi16(s, 8);
}

// A blend factor of 0..255 per lane, from the source alpha and the target channel.
template <BlendFactor F>
[[gnu::always_inline]] inline __m256i FactorOf(__m256i srcAlpha, __m256i dst) {
  if constexpr (F == BlendFactor::Zero) return _mm256_setzero_si256();
  if constexpr (F == BlendFactor::One) return Splat(255);
  if constexpr (F == BlendFactor::SrcAlpha) return srcAlpha;
  if constexpr (F == BlendFactor::InvSrcAlpha) return _mm256_sub_epi16(Splat(255), srcAlpha);
  if constexpr (F == BlendFactor::DestColor) return dst;
  if constexpr (F == BlendFactor::InvDestColor) return _mm256_sub_epi16(Splat(255), dst);
  return _mm256_setzero_si256();
}

ORV_WIDE_UNIT_END

}  // namespace platform::raster::wide
