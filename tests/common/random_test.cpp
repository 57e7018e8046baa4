/*
 * Pins the seeded generator to a fixed sequence and checks how the double-to-int conversion treats
 * values an int cannot hold.
 */
#include "common/random.h"

#include <gtest/gtest.h>

#include "common/numeric.h"

TEST(Random, SeedOneGivesTheKnownSequence) {
  Random r;
  r.Seed(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int want : expected) EXPECT_EQ(r.Next(), want);
}

TEST(Random, ResultsStayBelow32768AndReseedingRepeats) {
  Random a, b;
  a.Seed(12345);
  b.Seed(12345);
  for (int i = 0; i < 1000; ++i) {
    int v = a.Next();
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 32768);
    ASSERT_EQ(v, b.Next());
  }
}

// A plain cast of NaN or an out-of-range double is undefined in C++, so the table fixes those
// results: 1e20 gives INT32_MAX, NaN gives 0.
TEST(TruncToInt, TruncatesTowardZeroAndDefinesTheRest) {
  struct Case {
    double in;
    int32_t out;
  } cases[] = {{1.9, 1},          {-1.9, -1},        {0.0, 0},       {-0.5, 0},
               {2147483647.0, INT32_MAX}, {1e20, INT32_MAX}, {-1e20, INT32_MIN},
               {std::nan(""), 0}, {-2147483648.0, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(TruncToInt(c.in), c.out) << "for " << c.in;
}
