#include "objects/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

std::unique_ptr<AngleState> Built(int steps) {
  auto a = std::make_unique<AngleState>();
  EXPECT_TRUE(SetAngleSteps(*a, steps));
  BuildAngleTables(*a);
  return a;
}

struct AngleCase {
  double dx, dy;
  int32_t steps;
};

TEST(AngleOf, PointsUpAndTurnsClockwiseIn256Steps) {
  auto a = Built(256);
  const AngleCase cases[] = {
      {0, -10, 0},
      {10, 0, 64},
      {0, 10, 128},
      {-10, 0, 192},
      {-1, -1000, 0},  // -0.04 of a step rounds to 0, not to 255
      {-10, -10, 224},
      {10, 10, 96},
      {1, -1000, 0},
      {-10, 10, 160},
      // A zero offset takes the direction atan2 gives to the signs of its zeros: (+0, +0)
      // measures atan2(+0, -0), a half turn; a y of -0 measures atan2(+0, +0), up.
      {0, 0, 128},
      {-0.0, 0, 128},
      {0, -0.0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AngleOf(*a, c.dx, c.dy), c.steps) << "at (" << c.dx << ", " << c.dy << ")";
}

TEST(AngleOf, StaysInsideTheTurnNearTheHalfTurn) {
  for (int steps : {256, 4096}) {
    auto a = Built(steps);
    // Just left of straight down: atan2 is close to -pi and rounds to minus a half turn.
    EXPECT_EQ(AngleOf(*a, -1e-9, 10), steps / 2) << steps;
    EXPECT_EQ(AngleOf(*a, -0.0, 10), steps / 2) << steps;
    EXPECT_EQ(AngleOf(*a, 1e-9, 10), steps / 2) << steps;
    EXPECT_EQ(AngleOf(*a, 0, 0), steps / 2) << steps;
  }
}

TEST(AngleOf, TheTwoDivisorsRoundApartWhereTheQuotientIsNearAHalf) {
  // With 4096 steps, (-187, -70) lies 6.6e-6 of a step beyond -790.5: the double step size
  // rounds it away to -791, the single-precision one (slightly larger) to -790.
  auto a = Built(4096);
  EXPECT_EQ(AngleOf(*a, -187, -70), 4096 - 791);
  EXPECT_EQ(AngleOfOrDefault(*a, -187, -70, 7), 4096 - 790);
  // Elsewhere they agree, and a zero offset gives the caller's default.
  EXPECT_EQ(AngleOfOrDefault(*a, 10, 0, 7), 1024);
  EXPECT_EQ(AngleOfOrDefault(*a, 0, 0, 7), 7);
  EXPECT_EQ(AngleOfOrDefault(*Built(256), 0, 0, -3), -3);
}

TEST(AngleSteps, FourThousandStepsHalveAndShift) {
  auto a = Built(4096);
  EXPECT_EQ(a->HalfTurnSteps, 2048);
  EXPECT_EQ(a->AngleShift, 4);
  EXPECT_EQ(a->AngleMask, 4095);
  EXPECT_FLOAT_EQ(a->RadiansPerStepF, static_cast<float>(std::numbers::pi / 2048));
  EXPECT_FALSE(SetAngleSteps(*a, 1024));
  EXPECT_EQ(a->AngleSteps, 4096);
}

TEST(SineTables, HoldTheSineOfEveryStepAndAQuarterTurnMore) {
  auto a = Built(256);
  ASSERT_EQ(a->SineTable256.size(), 320u);
  ASSERT_EQ(a->SineTable4096.size(), 5120u);
  EXPECT_EQ(a->SineTable256[0], 0.0);
  EXPECT_EQ(a->SineTable256[64], 1.0);
  EXPECT_EQ(a->SineTable256[192], -1.0);
  EXPECT_EQ(a->SineTable256[320 - 1], a->SineTable256[63]);  // 319 = 256 + 63
  EXPECT_EQ(a->SineTable4096[1024], 1.0);
  EXPECT_EQ(a->SineTable4096[4096 + 1024 - 1], a->SineTable4096[1023]);
  for (int j : {1, 17, 100, 255, 300}) {
    double want = std::sin(j * 2 * std::numbers::pi / 256);
    EXPECT_EQ(a->SineTable256[j], want) << "entry " << j;
  }
  EXPECT_NEAR(a->SineTable256[32], std::numbers::sqrt2 / 2, 2.3e-16);
  EXPECT_NEAR(a->SineTable4096[512], std::numbers::sqrt2 / 2, 2.3e-16);
  // The half turn keeps double sin(pi), which is not 0: the games' motion carries it.
  EXPECT_NEAR(a->SineTable256[128], 1.2246467991473532e-16, 1e-30);
  EXPECT_NEAR(a->SineTable4096[2048], 1.2246467991473532e-16, 1e-30);
}

TEST(SineTables, AreRebuiltIdentically) {
  auto a = Built(256);
  std::vector<double> before = a->SineTable4096;
  BuildAngleTables(*a);
  EXPECT_EQ(a->SineTable4096, before);
}

TEST(SinStep, MasksTheStepAndReadsTheCosineAQuarterTurnOn) {
  for (int steps : {256, 4096}) {
    auto a = Built(steps);
    EXPECT_EQ(SinStep(*a, steps), SinStep(*a, 0)) << steps;
    EXPECT_EQ(SinStep(*a, 0), 0.0) << steps;
    EXPECT_EQ(NegCosStep(*a, 0), -1.0) << steps;
    EXPECT_EQ(SinStep(*a, steps / 4), 1.0) << steps;
    EXPECT_EQ(NegCosStep(*a, steps / 2), 1.0) << steps;
    EXPECT_EQ(SinStep(*a, -steps / 4), -1.0) << steps;  // negative steps wrap too
    EXPECT_NEAR(NegCosStep(*a, steps / 4), 0.0, 2e-16) << steps;
    EXPECT_NE(NegCosStep(*a, steps / 4), 0.0) << steps;
    EXPECT_EQ(NegCosStep(*a, steps - 1), NegCosStep(*a, -1)) << steps;
  }
}

struct MapCase {
  int directions, dx, dy, direction;
};

TEST(DirectionMaps, GiveTheRoundedDirectionOfEveryShortOffset) {
  auto a = Built(256);
  const MapCase cases[] = {
      {8, 5, -5, 1},      {8, 0, 0, 0},         {8, 0, -1, 0},     {8, 1, 0, 2},
      {8, 0, 1, 4},       {8, -1, 0, 6},        {8, -5, -5, 7},    {8, -127, 127, 5},
      {8, 127, -127, 1},  {16, 1, -2, 1},       {16, -1, -100, 0}, {128, 0, 127, 64},
      {128, -127, 0, 96}, {128, 127, 0, 32},    {64, -1, -127, 0}, {32, 127, 127, 12},
      {128, -1, -127, 0}, {128, -4, -127, 127},  // -0.64 of a direction rounds to -1
  };
  for (const auto& c : cases) {
    auto map = DirectionMapFor(*a, c.directions);
    ASSERT_EQ(map.size(), size_t(kDirectionMapSize));
    EXPECT_EQ(map[DirectionMapIndex(c.dx, c.dy)], c.direction)
        << c.directions << " directions at (" << c.dx << ", " << c.dy << ")";
  }
  EXPECT_EQ(DirectionMapIndex(0, 0), 32512);
  EXPECT_TRUE(DirectionMapFor(*a, 12).empty());
}

TEST(DirectionMaps, AgreeWithTheAngleInEveryCell) {
  // Each map is the angle of the offset brought down to its own count of directions.
  auto a = Built(256);
  for (int n : kDirectionCounts) {
    auto map = DirectionMapFor(*a, n);
    for (int dy = -127; dy <= 127; ++dy)
      for (int dx = -127; dx <= 127; ++dx) {
        double v = std::round(std::atan2(double(dx), dy == 0 ? 0.0 : -double(dy)) * n /
                              (2 * std::numbers::pi));
        int want = v < 0 ? int(v) + n : int(v);
        ASSERT_EQ(map[DirectionMapIndex(dx, dy)], want)
            << n << " directions at (" << dx << ", " << dy << ")";
        ASSERT_LT(map[DirectionMapIndex(dx, dy)], n);
      }
  }
}

TEST(DirectionMaps, ASmallerMapThanTheLayoutIsLeftAlone) {
  AngleState a;
  std::vector<uint8_t> small(100, 0xEE);
  BuildAngleTables(a, small, 8, 128);
  EXPECT_EQ(small, std::vector<uint8_t>(100, 0xEE));
  EXPECT_EQ(a.SineTable256[64], 1.0);  // the sine tables are still built
  // A smaller half gives the smaller layout: offsets -2..2, centre at 12.
  std::vector<uint8_t> five(25, 0xEE);
  BuildAngleTables(a, five, 8, 3);
  EXPECT_EQ(five[12], 0);
  EXPECT_EQ(five[0], 7);   // row 0 is dy = -2, column 0 dx = -2
  EXPECT_EQ(five[24], 3);  // (2, 2)
}

TEST(UnitVectors, EightDirectionsAreTheTruncatedCompassPoints) {
  UnitVectors v = UnitVectorTable(8);
  ASSERT_EQ(v.x.size(), 8u);
  EXPECT_EQ(std::vector<int32_t>(v.x.begin(), v.x.end()),
            (std::vector<int32_t>{0, 7071, 10000, 7071, 0, -7071, -10000, -7071}));
  EXPECT_EQ(std::vector<int32_t>(v.y.begin(), v.y.end()),
            (std::vector<int32_t>{-10000, -7071, 0, 7071, 10000, 7071, 0, -7071}));
}

TEST(UnitVectors, EveryTableTruncatesTowardZero) {
  for (int n : kDirectionCounts) {
    UnitVectors v = UnitVectorTable(n);
    ASSERT_EQ(v.x.size(), size_t(n));
    ASSERT_EQ(v.y.size(), size_t(n));
    EXPECT_EQ(v.x[0], 0);
    EXPECT_EQ(v.y[0], -10000);
    EXPECT_EQ(v.x[n / 4], 10000);
    EXPECT_EQ(v.y[n / 4], 0);
    EXPECT_EQ(v.y[n / 2], 10000);
    EXPECT_EQ(v.x[n / 2], 0);
    EXPECT_EQ(v.x[3 * n / 4], -10000);
  }
  UnitVectors v16 = UnitVectorTable(16);
  EXPECT_EQ(v16.x[1], 3826);   // 3826.834...
  EXPECT_EQ(v16.y[1], -9238);  // -9238.795...
  EXPECT_EQ(v16.x[15], -3826);
  UnitVectors v128 = UnitVectorTable(128);
  EXPECT_EQ(v128.x[1], 490);  // 490.676...
  EXPECT_EQ(v128.y[1], -9987);
  EXPECT_TRUE(UnitVectorTable(4).x.empty());
}

TEST(PowersOfTen, StartWithOneThenCountDecimalPlaces) {
  EXPECT_EQ(PowersOfTen[0], 1);
  int32_t p = 1;
  for (int k = 1; k <= 10; ++k, p *= (k <= 10 ? 10 : 1)) EXPECT_EQ(PowersOfTen[k], p) << k;
  EXPECT_EQ(PowersOfTen[10], 1000000000);
}

}  // namespace
