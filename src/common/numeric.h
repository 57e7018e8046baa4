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

// The same into 64 bits, for positions and cell numbers that may lie far outside any map:
// NaN gives 0 and values beyond +-2^62 saturate there, so products with a 32-bit size and
// sums with a screen coordinate stay inside 64 bits.
inline int64_t TruncToInt64(double v) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (std::isnan(v)) return 0;
  if (v >= kLimit) return int64_t(1) << 62;
  if (v <= -kLimit) return -(int64_t(1) << 62);
  return static_cast<int64_t>(v);
}

// Whether a wide integer fits a signed 32-bit one.
inline bool InInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// A wide integer brought into the signed 32-bit range, saturating at its ends: sums and
// products of values from game data are made wide and stored through here.
inline int32_t SaturateToInt32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}
