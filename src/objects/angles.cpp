#include "objects/angles.h"

#include <numbers>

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
