#pragma once
#include <cstdint>

// The angle resolution: S steps per turn (256 by default, 4096 by setting), 0 up, clockwise.
struct AngleState {
  int32_t AngleSteps = 256;
  int32_t AngleMask = 255;
  int32_t HalfTurnSteps = 128;
  int32_t AngleShift = 0;
  double RadiansPerStep = 0.02454369260617026;  // pi / 128
  float RadiansPerStepF = 0.024543693f;
};

// Sets the resolution; only 256 and 4096 steps have tables, other values are refused.
bool SetAngleSteps(AngleState& a, int32_t steps);
