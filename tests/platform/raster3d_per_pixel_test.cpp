// The per-pixel values of a row, computed lanes at a time on each unit, against one pixel at a
// time:
// - texture positions of perspective triangles, in plain double arithmetic: u = uq / q,
//   floor(u x size x 2^16) limited to the texel positions' range, 0 where q is not positive or
//   a quotient is not finite; every position taken mod size x 2^16. Planes at the edges of
//   that arithmetic (q through zero, tiny, infinite, not a number; quotients huge or tiny;
//   exact texel steps), rows of every length and start, and nothing written past the row; and
//   the same positions in the form the pixel loops' 32-bit lanes take them;
// - colours from their channels' planes against each pixel's own plane value taken to 0..255:
//   planes inside the channels' range, past it on both sides, at and across the edge of the
//   32-bit stepping, far out and wrapping, at every row length around the units' widths.
#include "platform/raster3d/raster3d_per_pixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_run.h"
#include "platform/raster3d/raster3d_span.h"

namespace {

using platform::raster::ChannelAt;
using platform::raster::ColourRow;
using platform::raster::FixedPlane;
using platform::raster::Plane;
using platform::raster::SpanTriangle;

// Each test on the unit its parameter names (true: the wide one, where the processor has it).
class OnEachUnit : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    platform::raster::AllowWideUnit(GetParam());
    if (GetParam() && !platform::raster::RunWideUnit()) GTEST_SKIP() << "no wide unit";
  }
  void TearDown() override { platform::raster::AllowWideUnit(true); }
};

std::string UnitName(const testing::TestParamInfo<bool>& info) {
  return info.param ? "Wide" : "Baseline";
}

struct Position {
  int64_t u, v;
};

int64_t Mod(int64_t i, int64_t m) {
  const int64_t r = i % m;
  return r < 0 ? r + m : r;
}

// One pixel alone.
Position Expected(const SpanTriangle& t, int64_t x, int64_t y) {
  const double px = double(x), py = double(y);
  const double q = t.q.At(px, py);
  int64_t u = 0, v = 0;
  if (q > 0 && std::isfinite(q)) {
    const double fu = t.uq.At(px, py) / q, fv = t.vq.At(px, py) / q;
    if (std::isfinite(fu) && std::isfinite(fv)) {
      const double limit = double(platform::raster::kTexelLimit);
      u = int64_t(std::floor(std::clamp(fu * t.texture.width * 65536, -limit, limit)));
      v = int64_t(std::floor(std::clamp(fv * t.texture.height * 65536, -limit, limit)));
    }
  }
  return {Mod(u, int64_t(t.texture.width) << 16), Mod(v, int64_t(t.texture.height) << 16)};
}

struct Case {
  const char* name;
  Plane q, uq, vq;
  int width, height;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const Case kCases[] = {
    {"magnified, q falling across the row",
     {1, -0.0008, 0.0001},
     {0, 0.01, 0},
     {0.2, 0, 0.005},
     32,
     32},
    {"q through zero inside the row", {0.5, -0.01, 0.002}, {1, 0.3, 0}, {-2, 0.1, 0.01}, 24, 5},
    {"q negative everywhere", {-1, -0.001, 0}, {1, 0.1, 0}, {1, 0, 0.1}, 8, 8},
    {"q tiny: quotients past the limit, or infinite",
     {1e-300, 1e-302, 0},
     {1e10, -1e9, 0},
     {-1e-10, 0, 1e-12},
     64,
     100},
    {"q subnormal", {0, 1e-310, 0}, {1, 0, 0}, {-1, 0, 0}, 16, 3},
    {"q infinite past the first pixels", {1e308, 1e308, 0}, {1, 0.5, 0}, {1e308, 1e308, 0}, 4, 4},
    {"not a number", {kNaN, 0, 0}, {1, 0, 0}, {1, 0, 0}, 2, 2},
    {"uq infinite", {1, 0, 0}, {kInf, 0, 0}, {0, 1, 0}, 2, 2},
    {"vq not a number, uq fine", {1, 0, 0}, {0.5, 0.1, 0}, {kNaN, 0, 0}, 4, 2},
    {"v past every limit, u fine", {1e-300, 0, 0}, {1e-301, 0, 0}, {1, 0, 0}, 4, 2},
    {"huge positions limited, either sign",
     {1, 0, 0},
     {-1e15, 1e13, 0},
     {1e15, -1e12, 7e11},
     32,
     31},
    // 2^46 / (32 x 2^16) is 33554432 texels: the row's positions reach the limit part way,
    // while q stays positive.
    {"positions reaching the limit within the row",
     {1, 0, 0},
     {33554400, 0.25, 0},
     {-33554431.5, -0.01, 0},
     32,
     32},
    {"tiny negative positions floor to -1", {1, 0, 0}, {-1e-20, 0, 0}, {-0.0, 0, -1e-300}, 7, 32},
    {"exact texel steps", {0.5, 0, 0}, {0, 1.0 / 64, 0}, {0, 0, 1.0 / 32}, 32, 16},
    {"whole repeats of sizes not a power of two", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 3, 100},
    {"whole repeats of others", {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, 5, 7},
    {"whole repeats of others still", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 24, 31},
    // One repeat of 49 (or 98) texels times the reciprocal of its modulus comes out just
    // below 1.
    {"whole repeats whose quotients round below", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 49, 98},
    {"half texel steps, mirrored", {2, 0, 0}, {0, -1.0 / 16, 0}, {3, 0, -0.25}, 8, 3},
    {"wider than the lanes", {0.9, 0.0001, 0}, {-3, 0.02, 0.01}, {0.5, 0.01, 0}, 16385, 3},
    {"one texel", {1, 0.01, 0.01}, {5, 0.3, 0}, {-5, 0, 0.3}, 1, 1},
    {"a wide power of two", {1, 0, 0}, {0.25, 1e-3, 0}, {100, 0, 1}, 65536, 2},
};

struct Row {
  int64_t x, y;
  int n;
};
const Row kRows[] = {{0, 0, 1}, {-3, 1, 2},    {5, 2, 3},         {-7, 3, 7},
                     {1, 4, 5}, {100, 5, 256}, {-250, 1000, 255}, {3, 100000, 9}};

class PerspectivePositions : public OnEachUnit {};

TEST_P(PerspectivePositions, EveryLaneGivesWhatThePixelAloneGives) {
  constexpr int64_t kUntouched = 0x5A5A5A5A5A5A5A5A;
  for (const Case& c : kCases) {
    SpanTriangle t{};
    t.q = c.q, t.uq = c.uq, t.vq = c.vq;
    t.texture.width = c.width, t.texture.height = c.height;
    for (const Row& row : kRows) {
      SCOPED_TRACE(std::string(c.name) + ", row " + std::to_string(row.y) + " from " +
                   std::to_string(row.x) + ", " + std::to_string(row.n) + " pixels");
      std::vector<int64_t> u(size_t(row.n) + 8, kUntouched), v = u;
      platform::raster::PerspectivePositions(t, row.x, row.y, row.n, u.data(), v.data());
      for (int i = 0; i < row.n; ++i) {
        const Position e = Expected(t, row.x + i, row.y);
        ASSERT_EQ(u[size_t(i)], e.u) << "u of pixel " << i;
        ASSERT_EQ(v[size_t(i)], e.v) << "v of pixel " << i;
      }
      for (size_t i = size_t(row.n); i < u.size(); ++i) {
        ASSERT_EQ(u[i], kUntouched) << "written past the row";
        ASSERT_EQ(v[i], kUntouched) << "written past the row";
      }
    }
  }
}

// The lanes' form: each position less half a texel where linear, mod the size, as 32 bits;
// the lanes past the row up to a whole group the last pixel's, and nothing written further.
TEST_P(PerspectivePositions, TheLanesFormIsThePositionLessHalfATexelWhereLinear) {
  constexpr int32_t kUntouched = 0x5A5A5A5A;
  constexpr int kGroup = platform::raster::kLanePositionGroup;
  for (const Case& c : kCases) {
    if (c.width > platform::raster::kLanePositionSize ||
        c.height > platform::raster::kLanePositionSize)
      continue;
    SpanTriangle t{};
    t.q = c.q, t.uq = c.uq, t.vq = c.vq;
    t.texture.width = c.width, t.texture.height = c.height;
    const int64_t mu = int64_t(c.width) << 16, mv = int64_t(c.height) << 16;
    for (const bool linear : {false, true}) {
      for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(c.name) + (linear ? ", linear" : ", point") + ", row " +
                     std::to_string(row.y) + " from " + std::to_string(row.x) + ", " +
                     std::to_string(row.n) + " pixels");
        const int padded = (row.n + kGroup - 1) / kGroup * kGroup;
        std::vector<int32_t> u(size_t(padded) + 8, kUntouched), v = u;
        platform::raster::PerspectiveLanePositions(t, row.x, row.y, row.n, linear, u.data(),
                                                   v.data());
        const int64_t half = linear ? 1 << 15 : 0;
        for (int i = 0; i < padded; ++i) {
          const Position e = Expected(t, row.x + std::min(i, row.n - 1), row.y);
          ASSERT_EQ(u[size_t(i)], Mod(e.u - half, mu)) << "u of lane " << i;
          ASSERT_EQ(v[size_t(i)], Mod(e.v - half, mv)) << "v of lane " << i;
        }
        for (size_t i = size_t(padded); i < u.size(); ++i) {
          ASSERT_EQ(u[i], kUntouched) << "written past the last group";
          ASSERT_EQ(v[i], kUntouched) << "written past the last group";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Units, PerspectivePositions, testing::Bool(), UnitName);

// Colours.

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

class ColourRows : public OnEachUnit {};

TEST_P(ColourRows, MatchEachPixelsOwnChannels) {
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

INSTANTIATE_TEST_SUITE_P(Units, ColourRows, testing::Bool(), UnitName);

}  // namespace
