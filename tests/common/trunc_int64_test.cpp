/*
 * Checks that the 64-bit conversion drops the fraction, keeps values beyond 32 bits such as 3e9,
 * and gives NaN as 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/numeric.h"

TEST(TruncToInt64, TruncatesTowardZeroAndSaturatesFarOut) {
  // Saturation is at 2^62 either way, not at the ends of int64_t; infinities land there too.
  constexpr int64_t kLimit = int64_t(1) << 62;
  struct Case {
    double v;
    int64_t want;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {-0.5, 0},
      {3e9, 3000000000},
      {-3e9, -3000000000},
      {1e30, kLimit},
      {-1e30, -kLimit},
      {double(std::numeric_limits<float>::max()), kLimit},
      {std::numeric_limits<double>::infinity(), kLimit},
      {-std::numeric_limits<double>::infinity(), -kLimit},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncToInt64(c.v), c.want) << c.v;
}
