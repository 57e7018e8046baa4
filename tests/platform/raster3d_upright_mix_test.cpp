// The two steps of the linear mix of upright runs on each unit, over their whole input range:
// every row weight with every pair of texel bytes down the rows (c0 (256 - wy) + c1 wy, less
// 2^15, in a signed 16-bit lane), and every column weight with pairs of row sums from one end
// of their range to the other across ((m0 (256 - wx) + m1 wx + 32768) >> 16); the same two
// steps the other way round for runs of many rows (across first, every pair of texel bytes at
// every column weight, then down); the product with a constant colour divided by 255; and the
// source-alpha blend those pixels take (the wide unit's byte by byte too), over every source,
// target and alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/wide_unit.h"
#include "platform/raster3d/raster3d_lanes.h"
#include "platform/raster3d/raster3d_stage_blend.h"

namespace platform::raster {
namespace {
// The first wrong value a step gave, or empty.
using Finding = std::string;
}  // namespace

namespace baseline {
namespace {
#include "raster3d_upright_mix_checks.h"

// The source-alpha blend's division against the blend of every pair for every source, target
// and alpha: min(255, (s a + t (255 - a) + 127) / 255).
template <class W>
Finding AllAlphaMixes() {
  constexpr int N = W::N;
  alignas(32) uint16_t s[N], t[N], a[N], got[N];
  for (int alpha = 0; alpha < 256; ++alpha)
    for (int source = 0; source < 256; ++source)
      for (int target = 0; target < 256; target += N) {
        for (int j = 0; j < N; ++j)
          s[j] = uint16_t(source), t[j] = uint16_t(target + j), a[j] = uint16_t(alpha);
        W::Store(got, AlphaMix<W>(W::Load(s), W::Load(t), W::Load(a)));
        for (int j = 0; j < N; ++j) {
          const int want = std::min(255, (source * alpha + t[j] * (255 - alpha) + 127) / 255);
          if (got[j] != want)
            return "s " + std::to_string(source) + ", t " + std::to_string(t[j]) + ", a " +
                   std::to_string(alpha) + ": " + std::to_string(got[j]) + ", not " +
                   std::to_string(want);
        }
      }
  return {};
}
}  // namespace
}  // namespace baseline

ORV_WIDE_UNIT_BEGIN
}  // namespace platform::raster

#include "platform/raster3d/raster3d_lanes_wide.h"

namespace platform::raster {
namespace wide {
namespace {
#include "raster3d_upright_mix_checks.h"

// The wide unit's source-alpha blend of pixels as they lie, against the blend of every
// channel for every source, target and source alpha: (s a + t (255 - a) + 127) / 255; the
// alpha each pixel's own, and one alpha for all.
template <class W>
Finding AllByteBlends() {
  constexpr int N = W::N;
  alignas(32) uint32_t s[2 * N], t[2 * N], got[2 * N];
  auto channels = [](int a, int c) {
    return uint32_t(a) << 24 | uint32_t(c) << 16 | uint32_t(255 - c) << 8 | uint32_t(c ^ 0x5A);
  };
  for (int alpha = 0; alpha < 256; ++alpha)
    for (int source = 0; source < 256; ++source)
      for (int target = 0; target < 256; target += N) {
        for (int j = 0; j < N; ++j)
          s[j] = s[N + j] = channels(alpha, source),
          t[j] = t[N + j] = channels(255 - target - j, target + j);
        W::StoreRaw(got, W::AlphaBlend(W::LoadRaw(s), W::LoadRaw(t)));
        W::StoreRaw(got + N, W::AlphaBlend(W::LoadRaw(s), W::LoadRaw(t),
                                           _mm256_set1_epi16(int16_t((255 - alpha) << 8 | alpha))));
        for (int j = 0; j < 2 * N; ++j)
          for (int c = 0; c < 4; ++c) {
            const int sc = int(s[j] >> (8 * c) & 255), tc = int(t[j] >> (8 * c) & 255);
            const int want = (sc * alpha + tc * (255 - alpha) + 127) / 255;
            if (int(got[j] >> (8 * c) & 255) != want)
              return "s " + std::to_string(sc) + ", t " + std::to_string(tc) + ", a " +
                     std::to_string(alpha) + ": " + std::to_string(got[j] >> (8 * c) & 255) +
                     ", not " + std::to_string(want);
          }
      }
  return {};
}
}  // namespace
}  // namespace wide
ORV_WIDE_UNIT_END

namespace {

struct Step {
  const char* name;
  bool wide;
  Finding (*run)();
};

void PrintTo(const Step& s, std::ostream* os) { *os << s.name; }

class UprightMixSteps : public testing::TestWithParam<Step> {};

TEST_P(UprightMixSteps, AreExactOverTheirWholeRange) {
  const Step& step = GetParam();
  if (step.wide && !__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no wide unit";
  EXPECT_EQ(step.run(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Units, UprightMixSteps,
    testing::Values(Step{"BaselineRows", false, baseline::AllRows<Lanes8>},
                    Step{"BaselineOneColumn", false, baseline::OneColumn<Lanes8>},
                    Step{"BaselineColumns", false, baseline::AllColumns<Lanes8>},
                    Step{"BaselineAlphaMix", false, baseline::AllAlphaMixes<Lanes8>},
                    Step{"BaselineAcross", false, baseline::AllAcross<Lanes8>},
                    Step{"BaselineDown", false, baseline::AllDown<Lanes8>},
                    Step{"BaselineProducts", false, baseline::AllProducts<Lanes8>},
                    Step{"WideRows", true, wide::AllRows<Lanes16>},
                    Step{"WideOneColumn", true, wide::OneColumn<Lanes16>},
                    // (The blend's template is compiled here for the baseline alone; the wide
                    // unit's is the same operations, held to the reference by the scenes.)
                    Step{"WideColumns", true, wide::AllColumns<Lanes16>},
                    Step{"WideAcross", true, wide::AllAcross<Lanes16>},
                    Step{"WideDown", true, wide::AllDown<Lanes16>},
                    Step{"WideProducts", true, wide::AllProducts<Lanes16>},
                    Step{"WideByteBlend", true, wide::AllByteBlends<Lanes16>}),
    [](const testing::TestParamInfo<Step>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::raster
