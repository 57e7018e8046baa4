// A row's per-pixel colours from its channels' planes against each pixel's own plane value
// taken to 0..255 one at a time: planes inside the channels' range, past it on both sides,
// at and across the edge of the 32-bit stepping, far out and wrapping, at every row length
// around the units' widths, on both units.
#include "platform/raster3d/raster3d_per_pixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/raster3d/raster3d_run.h"

namespace {

using platform::raster::ChannelAt;
using platform::raster::ColourRow;
using platform::raster::FixedPlane;

struct PlaneCase {
  const char* name;
  int64_t value, step;  // at the row's first pixel, and a pixel
};

constexpr int64_t kChannel = int64_t(1) << 16;  // one step of a channel
constexpr int64_t kEdge = int64_t(1) << 29;

const PlaneCase kPlanes[] = {
    {"level", 128 * kChannel, 0},
    {"rising", 3 * kChannel + 5, kChannel / 7},
    {"falling", 250 * kChannel, -kChannel / 3},
    {"half steps", kChannel / 2 - 1, 1},
    {"below zero", -40 * kChannel, kChannel},
    {"past 255", 240 * kChannel, 2 * kChannel},
    {"to the edge", kEdge - 300 * kChannel, kChannel},
    {"past the edge", kEdge - 20 * kChannel, kChannel},
    {"from below the edge", -kEdge - 5, 3 * kChannel},
    {"steep", 0, (int64_t(1) << 26) - 1},
    {"too steep", 0, int64_t(1) << 26 | 1},
    {"too steep for the lanes", 5 * kChannel, int64_t(1) << 30},
    {"falling from far above", (int64_t(1) << 31) + 10 * kChannel, -(int64_t(1) << 25)},
    {"far out", int64_t(1) << 40, -(int64_t(1) << 33)},
    // (Over the largest value, never within half a channel step below it, where rounding
    // would overflow.)
    {"wrapping", INT64_MAX - 3 * kChannel - kChannel / 2, kChannel},
};

uint32_t Expected(const FixedPlane* p, int channels, int64_t x, int64_t y) {
  uint32_t c = 0;
  for (int k = 0; k < channels; ++k) c = c << 8 | uint32_t(ChannelAt(p[k].At(x, y)));
  return c;
}

class ColourRows : public testing::TestWithParam<bool> {};

TEST_P(ColourRows, MatchEachPixelsOwnChannels) {
  const bool wide = GetParam();
  if (wide && !platform::raster::RunWideUnit()) GTEST_SKIP() << "no wide unit";
  struct Unit {
    explicit Unit(bool wide) { platform::raster::AllowWideUnit(wide); }
    ~Unit() { platform::raster::AllowWideUnit(true); }
  } unit(wide);
  std::mt19937 rng(0xC0104u);
  const int64_t x = 37, y = 11;
  std::vector<uint32_t> out(300 + 8);
  for (const PlaneCase& c : kPlanes) {
    for (int n = 1; n <= 300; n = n < 40 ? n + 1 : n * 3 / 2) {
      // The case in one channel, the others from the other cases; the plane's value at the
      // row's first pixel is the case's (its y slope folded into a00).
      FixedPlane argb[4];
      const int in = int(rng() % 4);
      for (int k = 0; k < 4; ++k) {
        const PlaneCase& p = k == in ? c : kPlanes[rng() % std::size(kPlanes)];
        const int64_t ay = int64_t(rng() % 1000) - 500;
        argb[k] = {int64_t(uint64_t(p.value) - uint64_t(p.step) * uint64_t(x) -
                           uint64_t(ay) * uint64_t(y)),
                   p.step, ay};
      }
      const FixedPlane rgb[3] = {argb[1], argb[2], argb[3]};
      for (int four = 0; four < 2; ++four) {
        std::fill(out.begin(), out.end(), 0xDEADBEEFu);
        if (four)
          ColourRow(argb, x, y, n, out.data());
        else
          ColourRow(rgb, x, y, n, out.data());
        for (int i = 0; i < int(out.size()); ++i) {
          const uint32_t expected =
              i >= n ? 0xDEADBEEFu : Expected(four ? argb : rgb, four ? 4 : 3, x + i, y);
          ASSERT_EQ(out[size_t(i)], expected)
              << c.name << " in channel " << in << ", " << (four ? "four" : "three")
              << " channels, pixel " << i << " of " << n;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Units, ColourRows, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Wide" : "Baseline");
                         });

}  // namespace
