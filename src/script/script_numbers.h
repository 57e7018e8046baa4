#pragma once
#include <cfloat>
#include <cmath>

// Narrowing of a computed value to the 32-bit float a variable holds. Values beyond the
// float range become infinities, as the hardware would give, without an undefined cast.
inline float NarrowToFloat(double v) {
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}
