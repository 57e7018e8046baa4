// One untextured colour blended over 32-bit pixels (the screen fade's loops): every blend
// pair those loops hold, every source alpha, every source channel against every target
// channel, on both units, bit for bit against (s sf + t df + 127) / 255 limited to 255.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/raster3d/raster3d_run.h"

namespace {

using platform::BlendFactor;
using namespace platform::raster;

struct OneColourCase {
  const char* name;
  BlendFactor src, dst;
  bool wide;
};

int FactorOf(BlendFactor f, int a) {
  return f == BlendFactor::One           ? 255
         : f == BlendFactor::SrcAlpha    ? a
         : f == BlendFactor::InvSrcAlpha ? 255 - a
                                         : 0;
}

void PrintTo(const OneColourCase& c, std::ostream* os) { *os << c.name; }

class OneColourRuns : public testing::TestWithParam<OneColourCase> {};

// A run of 256 pixels and a ragged end, whose red, green and blue bytes each go through
// every value once (and the colour's through every value as the test goes), so each channel
// meets every pair of source and target bytes at every alpha; the run starts at every place
// within the registers' widths, and nothing around it changes.
TEST_P(OneColourRuns, EveryAlphaSourceAndTargetByte) {
  const OneColourCase c = GetParam();
  if (c.wide && !RunWideUnit()) GTEST_SKIP() << "no wide unit";
  RunState s;
  s.bytes = 4;
  s.blend = true;
  s.src = c.src;
  s.dst = c.dst;
  s.diffuse = RunColour::Constant;
  const RunPlan plan = ChooseRun(s, c.wide);
  ASSERT_TRUE(plan.fused);
  constexpr int kPixels = 256 + 5, kGuard = 8;
  std::vector<uint32_t> original(kPixels), target(kGuard + kPixels + kGuard);
  for (int k = 0; k < kPixels; ++k) {
    const uint32_t t = uint32_t(k & 255);
    original[size_t(k)] = (t ^ 0x33) << 24 | t << 16 | (t * 7 & 255) << 8 | (255 - t);
  }
  auto channel = [](uint32_t p, int shift) { return int(p >> shift & 255); };
  for (int a = 0; a < 256; ++a) {
    const int sf = FactorOf(c.src, a), df = FactorOf(c.dst, a);
    // (mix[s][t]: the blend of source byte s over target byte t)
    std::vector<uint8_t> mix(256 * 256);
    for (int sb = 0; sb < 256; ++sb)
      for (int tb = 0; tb < 256; ++tb)
        mix[size_t(sb * 256 + tb)] = uint8_t(std::min(255, (sb * sf + tb * df + 127) / 255));
    for (int sv = 0; sv < 256; ++sv) {
      const uint32_t colour =
          uint32_t(a) << 24 | uint32_t(sv) << 16 | uint32_t(255 - sv) << 8 | uint32_t(sv ^ 0x5A);
      const int from = kGuard - sv % kGuard;
      std::fill(target.begin(), target.end(), 0xDEADBEEFu);
      std::copy(original.begin(), original.end(), target.begin() + from);
      platform::raster::Run r;
      r.target = reinterpret_cast<uint8_t*>(target.data() + from);
      r.n = kPixels;
      r.diffuse = colour;
      DrawRun(plan, s, r);
      for (int k = -from; k < int(target.size()) - from; ++k) {
        const bool inside = k >= 0 && k < kPixels;
        const uint32_t t = inside ? original[size_t(k)] : 0;
        uint32_t expected = 0xDEADBEEFu;
        if (inside) {
          expected = 0;
          for (int shift = 0; shift < 24; shift += 8)
            expected |= uint32_t(mix[size_t(channel(colour, shift) * 256 + channel(t, shift))])
                        << shift;
        }
        if (target[size_t(from + k)] != expected) {
          FAIL() << "alpha " << a << " colour " << std::hex << colour << " pixel " << std::dec << k
                 << " over " << std::hex << t << ": " << target[size_t(from + k)] << ", not "
                 << expected;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, OneColourRuns,
    testing::Values(OneColourCase{"Brighten", BlendFactor::SrcAlpha, BlendFactor::One, false},
                    OneColourCase{"Darken", BlendFactor::Zero, BlendFactor::InvSrcAlpha, false},
                    OneColourCase{"Alpha", BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, false},
                    OneColourCase{"WideBrighten", BlendFactor::SrcAlpha, BlendFactor::One, true},
                    OneColourCase{"WideDarken", BlendFactor::Zero, BlendFactor::InvSrcAlpha, true},
                    OneColourCase{"WideAlpha", BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha,
                                  true}),
    [](const testing::TestParamInfo<OneColourCase>& info) { return info.param.name; });

}  // namespace
