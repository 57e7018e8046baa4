#include "objects/angles.h"

#include <array>
#include <cmath>
#include <numbers>

#include "common/numeric.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

int MapSlot(int directions) {
  for (int i = 0; i < 5; ++i)
    if (kDirectionCounts[i] == directions) return i;
  return -1;
}

// The sine in double precision, as the games were made with: motion that should cancel or
// land on an axis keeps the tiny residues of sin(pi) the games' numbers carry (a quarter turn
// right at speed 2 leaves a y velocity of about -2.4e-16, not 0).
void BuildSineTables(AngleState& a) {
  for (int j = 0; j < kSineEntries256; ++j) a.SineTable256[j] = std::sin(j * kTwoPi / 256.0);
  for (int j = 0; j < kSineEntries4096; ++j) a.SineTable4096[j] = std::sin(j * kTwoPi / 4096.0);
}

struct UnitVectorData {
  std::array<std::array<int32_t, 128>, 5> x{};
  std::array<std::array<int32_t, 128>, 5> y{};
  UnitVectorData() {
    for (int i = 0; i < 5; ++i) {
      int n = kDirectionCounts[i];
      for (int k = 0; k < n; ++k) {
        double turn = kTwoPi * k / n;
        x[i][k] = TruncToInt(10000.0 * std::sin(turn));
        y[i][k] = TruncToInt(-10000.0 * std::cos(turn));
      }
    }
  }
};

const UnitVectorData& UnitVectorsData() {
  static const UnitVectorData data;
  return data;
}

}  // namespace

bool SetAngleSteps(AngleState& a, int32_t steps) {
  if (steps != 256 && steps != 4096) return false;
  a.AngleSteps = steps;
  a.AngleMask = steps - 1;
  a.HalfTurnSteps = steps / 2;
  a.AngleShift = steps == 4096 ? 4 : 0;
  a.RadiansPerStep = std::numbers::pi / (steps * 0.5);
  a.RadiansPerStepF = static_cast<float>(std::numbers::pi / (steps * 0.5));
  return true;
}

void BuildAngleTables(AngleState& a, std::span<uint8_t> map, int directions, int half) {
  const int side = 2 * half - 1;
  if (half > 0 && directions > 0 && map.size() >= static_cast<size_t>(side) * side) {
    // Rows run from x = half - 1 down to -(half - 1), columns from y = -(half - 1) up; with
    // x = -dy and y = dx this puts offset (dx, dy) at row half - 1 + dy, column half - 1 + dx.
    for (int r = 0; r < side; ++r) {
      int x = half - 1 - r;
      for (int c = 0; c < side; ++c) {
        int y = c - (half - 1);
        double v = std::round(std::atan2(static_cast<double>(y), static_cast<double>(x)) *
                              directions / kTwoPi);
        if (v < 0) v += directions;
        map[static_cast<size_t>(r) * side + c] = static_cast<uint8_t>(TruncToInt(v));
      }
    }
  }
  BuildSineTables(a);
}

void BuildAngleTables(AngleState& a) {
  for (int i = 0; i < 5; ++i)
    BuildAngleTables(a, a.DirectionMap[i], kDirectionCounts[i], kDirectionMapHalf);
}

std::span<const uint8_t> DirectionMapFor(const AngleState& a, int directions) {
  int slot = MapSlot(directions);
  if (slot < 0) return {};
  return a.DirectionMap[slot];
}

std::span<const double> CurrentSineTable(const AngleState& a) {
  return a.AngleSteps == 4096 ? std::span<const double>(a.SineTable4096)
                              : std::span<const double>(a.SineTable256);
}

double SinStep(const AngleState& a, int32_t step) {
  return CurrentSineTable(a)[static_cast<size_t>(step & a.AngleMask)];
}

double NegCosStep(const AngleState& a, int32_t step) {
  return -CurrentSineTable(a)[static_cast<size_t>((step & a.AngleMask) + a.AngleSteps / 4)];
}

int32_t StepsOf(double quotient, int32_t steps) {
  int32_t v = TruncToInt(std::round(quotient));
  return v < 0 ? v + steps : v;
}

int32_t TruncatedStepsOf(double quotient, int32_t steps) {
  int32_t v = TruncToInt(quotient);
  return v < 0 ? v + steps : v;
}

int32_t AngleOf(const AngleState& a, double dx, double dy) {
  return StepsOf(std::atan2(dx, -dy) / a.RadiansPerStep, a.AngleSteps);
}

int32_t AngleOfOrDefault(const AngleState& a, double dx, double dy, int32_t fallback) {
  if (dx == 0 && dy == 0) return fallback;
  return StepsOf(std::atan2(dx, -dy) / static_cast<double>(a.RadiansPerStepF), a.AngleSteps);
}

UnitVectors UnitVectorTable(int directions) {
  int slot = MapSlot(directions);
  if (slot < 0) return {};
  const UnitVectorData& d = UnitVectorsData();
  return {std::span<const int32_t>(d.x[slot].data(), directions),
          std::span<const int32_t>(d.y[slot].data(), directions)};
}
