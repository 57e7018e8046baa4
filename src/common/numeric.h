#pragma once
#include <cmath>
#include <cstdint>

// Every conversion of a script value to an integer goes through here: truncation toward
// zero, with NaN giving 0 and values beyond the 32-bit range saturating, so no conversion
// is ever undefined.
inline int32_t TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
