#pragma once
#include <cstdint>
#include <span>
#include <vector>

// All angles are integers in angle steps: S steps per full turn, 0 pointing up and growing
// clockwise in screen coordinates (x right, y down). S is 256 unless the settings ask for 4096.

// Sizes of the tables. The sine tables run a quarter turn past the full turn, so the cosine of
// step a is entry a + S / 4 without wrapping.
inline constexpr int kSineEntries256 = 320;
inline constexpr int kSineEntries4096 = 5120;
// A direction map covers offsets -127..127 on both axes, row by dy, column by dx.
inline constexpr int kDirectionMapHalf = 128;
inline constexpr int kDirectionMapSide = 2 * kDirectionMapHalf - 1;  // 255
inline constexpr int kDirectionMapSize = kDirectionMapSide * kDirectionMapSide;
inline constexpr int kDirectionMapCentre = 127 * kDirectionMapSide + 127;  // 32512
// The direction counts that have a map and a unit-vector table, in the order they are built.
inline constexpr int kDirectionCounts[5] = {128, 64, 32, 16, 8};

// The angle resolution and the tables built from it at start.
struct AngleState {
  int32_t AngleSteps = 256;
  int32_t AngleMask = 255;
  int32_t HalfTurnSteps = 128;
  int32_t AngleShift = 0;
  double RadiansPerStep = 0.02454369260617026;  // pi / 128
  float RadiansPerStepF = 0.024543693f;

  std::vector<double> SineTable256 = std::vector<double>(kSineEntries256);
  std::vector<double> SineTable4096 = std::vector<double>(kSineEntries4096);
  // DirectionMap[i] is the map for kDirectionCounts[i] directions.
  std::vector<uint8_t> DirectionMap[5] = {
      std::vector<uint8_t>(kDirectionMapSize), std::vector<uint8_t>(kDirectionMapSize),
      std::vector<uint8_t>(kDirectionMapSize), std::vector<uint8_t>(kDirectionMapSize),
      std::vector<uint8_t>(kDirectionMapSize)};
};

// Sets the resolution; only 256 and 4096 steps have tables, other values are refused.
bool SetAngleSteps(AngleState& a, int32_t steps);

// Fills one direction map for `directions` directions over the offsets -(half - 1)..half - 1
// (a map of (2 half - 1) squared bytes), then builds both sine tables. A map smaller than that
// is left alone (the sine tables are still built).
void BuildAngleTables(AngleState& a, std::span<uint8_t> map, int directions, int half);
// The whole set-up of the game system: the maps for 128, 64, 32, 16 and 8 directions in that
// order, and the sine tables.
void BuildAngleTables(AngleState& a);

// The map for 128, 64, 32, 16 or 8 directions; empty for other counts.
std::span<const uint8_t> DirectionMapFor(const AngleState& a, int directions);
// Index of the offset (dx, dy) in a direction map, for |dx|, |dy| <= 127.
inline int DirectionMapIndex(int dx, int dy) { return (127 + dy) * kDirectionMapSide + (127 + dx); }

// The sine table of the current resolution.
std::span<const double> CurrentSineTable(const AngleState& a);
// Sine of step a (the step is masked first).
double SinStep(const AngleState& a, int32_t step);
// Minus the cosine of step a: the y of a unit vector pointing at that step.
double NegCosStep(const AngleState& a, int32_t step);

// A direction already scaled to steps (a quotient of radians by the step size), rounded half
// away from zero, plus `steps` when negative. A quotient that is not a number gives 0.
int32_t StepsOf(double quotient, int32_t steps);
// The same truncated toward zero instead of rounded.
int32_t TruncatedStepsOf(double quotient, int32_t steps);

// The direction of (dx, dy) in steps, rounded half away from zero, 0 to S - 1: atan2(dx, -dy)
// over the step size. A zero offset keeps the signs of its zeros: (+0, +0) measures
// atan2(+0, -0), a half turn (down).
int32_t AngleOf(const AngleState& a, double dx, double dy);
// As AngleOf, but `fallback` for a zero offset, and the step size taken in single precision.
int32_t AngleOfOrDefault(const AngleState& a, double dx, double dy, int32_t fallback);

// Unit vectors scaled by 10000 and truncated, for 128, 64, 32, 16 or 8 directions: direction k
// of N points at k / N of a turn from up, clockwise. Empty spans for other counts.
struct UnitVectors {
  std::span<const int32_t> x;
  std::span<const int32_t> y;
};
UnitVectors UnitVectorTable(int directions);

// 1, then the powers of ten from 10^0 to 10^9: entry k (k >= 1) is 10^(k - 1). Used to pick
// decimal digits.
inline constexpr int32_t PowersOfTen[11] = {1,      1,       10,       100,       1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};
