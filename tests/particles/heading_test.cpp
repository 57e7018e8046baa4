// The quick heading against the exact one it stands in for: the same step for every offset,
// at both angle resolutions, whether the angle lies mid-step, at a rounding boundary or on an
// axis, and for the zero, infinite and NaN offsets that take the exact path.
#include "particles/heading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>

#include "objects/angles.h"

namespace {

std::unique_ptr<AngleState> Built(int steps) {
  auto a = std::make_unique<AngleState>();
  EXPECT_TRUE(SetAngleSteps(*a, steps));
  BuildAngleTables(*a);
  return a;
}

void ExpectSame(const AngleState& a, double dx, double dy) {
  EXPECT_EQ(HeadingOf(a, dx, dy, 7), AngleOfOrDefault(a, dx, dy, 7))
      << "at (" << dx << ", " << dy << ") in " << a.AngleSteps << " steps";
}

TEST(HeadingOf, GivesTheExactStepForTheOddOffsets) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double kNaN = std::nan("");
  const double cases[][2] = {
      {0, 0},      {-0.0, 0},    {0, -0.0},  {0, 5},         {0, -5},       {5, 0},
      {-5, 0},     {-0.0, 5},    {-0.0, -5}, {1e-300, 5},    {-1e-300, 5},  {kInf, 1},
      {1, -kInf},  {kInf, kInf}, {kNaN, 1},  {1, kNaN},      {1e30, 1e-30}, {-1e-30, 1e30},
      {-187, -70}, {3, -3},      {-3, -3},   {1e-45, 1e-45}, {4e38, -4e38},
  };
  for (int steps : {256, 4096}) {
    auto a = Built(steps);
    for (const auto& c : cases) ExpectSame(*a, c[0], c[1]);
    EXPECT_EQ(HeadingOf(*a, 0, 0, -3), -3);
  }
}

TEST(HeadingOf, GivesTheExactStepOnBothSidesOfEveryRoundingBoundary) {
  for (int steps : {256, 4096}) {
    auto a = Built(steps);
    // Float velocities, as particles hold them, placed around every half and whole step.
    for (int k = 0; k < 2 * steps; ++k)
      for (int j = -40; j <= 40; ++j) {
        double at = k * 0.5 * double(a->RadiansPerStepF) + j * 2e-8 - std::numbers::pi;
        for (double len : {0.01, 3.0, 700.0})
          ExpectSame(*a, float(std::sin(at) * len), float(-std::cos(at) * len));
      }
  }
}

TEST(HeadingOf, GivesTheExactStepForSeededVelocities) {
  std::mt19937 g(2111);
  std::uniform_real_distribution<float> v(-8, 8);
  std::uniform_int_distribution<int> scale(-40, 20);
  for (int steps : {256, 4096}) {
    auto a = Built(steps);
    for (int n = 0; n < 200000; ++n) {
      float dx = std::ldexp(v(g), scale(g)), dy = std::ldexp(v(g), scale(g));
      ExpectSame(*a, dx, dy);
    }
  }
}

}  // namespace
