// One untextured colour blended over the target (the screen fade's loops): every blend pair
// those loops hold, every source alpha, every source channel against every target channel,
// 32-bit and dithered 5-6-5 targets, on both units, bit for bit against
// (s sf + t df + 127) / 255 limited to 255 (then the dither, at 16 bits).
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
  int bytes;  // of a target pixel: 4, or 2 (5-6-5, dithered)
  bool wide;
};

int FactorOf(BlendFactor f, int a) {
  return f == BlendFactor::One           ? 255
         : f == BlendFactor::SrcAlpha    ? a
         : f == BlendFactor::InvSrcAlpha ? 255 - a
                                         : 0;
}

constexpr int kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Dither(int c, int bits, int threshold) {
  return (c - (c >> bits) + (threshold >> (bits - 4))) >> (8 - bits);
}

void PrintTo(const OneColourCase& c, std::ostream* os) { *os << c.name; }

class OneColourRuns : public testing::TestWithParam<OneColourCase> {};

// A run of 256 pixels and a ragged end, whose red, green and blue each go through every value
// the target holds (and the colour's through every value as the test goes), so each channel
// meets every pair of source and target values at every alpha; the run starts at every place
// within the registers' widths and on each row of the dither, and nothing around it changes.
TEST_P(OneColourRuns, EveryAlphaSourceAndTargetValue) {
  const OneColourCase c = GetParam();
  if (c.wide && !RunWideUnit()) GTEST_SKIP() << "no wide unit";
  RunState s;
  s.bytes = c.bytes;
  s.dither = c.bytes == 2;
  s.blend = true;
  s.src = c.src;
  s.dst = c.dst;
  s.diffuse = RunColour::Constant;
  const RunPlan plan = ChooseRun(s, c.wide);
  ASSERT_TRUE(plan.fused);
  constexpr int kPixels = 256 + 5, kGuard = 8;
  const size_t bytes = size_t(c.bytes);
  // Each pixel as its blue, green and red (0..255 as the blend reads them), and as stored.
  struct Pixel {
    int b, g, r;
    uint32_t stored;
  };
  std::vector<Pixel> original(kPixels);
  for (int k = 0; k < kPixels; ++k) {
    const uint32_t t = uint32_t(k & 255);
    if (c.bytes == 4) {
      const uint32_t p = (t ^ 0x33) << 24 | t << 16 | (t * 7 & 255) << 8 | (255 - t);
      original[size_t(k)] = {int(p & 255), int(p >> 8 & 255), int(p >> 16 & 255), p};
    } else {
      const uint32_t r = t & 31, g = t * 5 & 63, b = 31 - (t & 31);
      original[size_t(k)] = {int(b << 3 | b >> 2), int(g << 2 | g >> 4), int(r << 3 | r >> 2),
                             r << 11 | g << 5 | b};
    }
  }
  std::vector<uint8_t> target((kGuard + kPixels + kGuard) * bytes);
  auto at = [&](int i) {
    uint32_t v = 0;
    std::memcpy(&v, &target[size_t(i) * bytes], bytes);
    return v;
  };
  const uint32_t guard = c.bytes == 4 ? 0xDEADBEEFu : 0xBEEFu;
  for (int a = 0; a < 256; ++a) {
    const int sf = FactorOf(c.src, a), df = FactorOf(c.dst, a);
    // (mix[s][t]: the blend of source channel s over target channel t)
    std::vector<uint8_t> mix(256 * 256);
    for (int sb = 0; sb < 256; ++sb)
      for (int tb = 0; tb < 256; ++tb)
        mix[size_t(sb * 256 + tb)] = uint8_t(std::min(255, (sb * sf + tb * df + 127) / 255));
    for (int sv = 0; sv < 256; ++sv) {
      const int sr = sv, sg = 255 - sv, sb = sv ^ 0x5A;
      const int from = kGuard - sv % kGuard;
      for (int i = 0; i < int(target.size() / bytes); ++i)
        std::memcpy(&target[size_t(i) * bytes], &guard, bytes);
      for (int k = 0; k < kPixels; ++k)
        std::memcpy(&target[size_t(from + k) * bytes], &original[size_t(k)].stored, bytes);
      platform::raster::Run r;
      r.target = target.data() + size_t(from) * bytes;
      r.x = from, r.y = sv % 4;
      r.n = kPixels;
      r.diffuse = uint32_t(a) << 24 | uint32_t(sr) << 16 | uint32_t(sg) << 8 | uint32_t(sb);
      DrawRun(plan, s, r);
      for (int k = -from; k < int(target.size() / bytes) - from; ++k) {
        uint32_t expected = guard;
        if (k >= 0 && k < kPixels) {
          const Pixel& t = original[size_t(k)];
          const int b = mix[size_t(sb * 256 + t.b)], g = mix[size_t(sg * 256 + t.g)],
                    rc = mix[size_t(sr * 256 + t.r)];
          if (c.bytes == 4) {
            expected = uint32_t(rc) << 16 | uint32_t(g) << 8 | uint32_t(b);
          } else {
            const int th = kDither[r.y & 3][(r.x + k) & 3];
            expected = uint32_t(Dither(rc, 5, th) << 11 | Dither(g, 6, th) << 5 | Dither(b, 5, th));
          }
        }
        if (at(from + k) != expected)
          FAIL() << "alpha " << a << " colour " << std::hex << r.diffuse << " pixel " << std::dec
                 << k << " over " << std::hex
                 << (k >= 0 && k < kPixels ? original[size_t(k)].stored : 0) << ": " << at(from + k)
                 << ", not " << expected;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, OneColourRuns,
    testing::Values(
        OneColourCase{"Brighten", BlendFactor::SrcAlpha, BlendFactor::One, 4, false},
        OneColourCase{"Darken", BlendFactor::Zero, BlendFactor::InvSrcAlpha, 4, false},
        OneColourCase{"Alpha", BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, 4, false},
        OneColourCase{"WideBrighten", BlendFactor::SrcAlpha, BlendFactor::One, 4, true},
        OneColourCase{"WideDarken", BlendFactor::Zero, BlendFactor::InvSrcAlpha, 4, true},
        OneColourCase{"WideAlpha", BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, 4, true},
        OneColourCase{"Brighten565", BlendFactor::SrcAlpha, BlendFactor::One, 2, false},
        OneColourCase{"Darken565", BlendFactor::Zero, BlendFactor::InvSrcAlpha, 2, false},
        OneColourCase{"Alpha565", BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, 2, false},
        OneColourCase{"WideBrighten565", BlendFactor::SrcAlpha, BlendFactor::One, 2, true},
        OneColourCase{"WideDarken565", BlendFactor::Zero, BlendFactor::InvSrcAlpha, 2, true},
        OneColourCase{"WideAlpha565", BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, 2, true}),
    [](const testing::TestParamInfo<OneColourCase>& info) { return info.param.name; });

}  // namespace
