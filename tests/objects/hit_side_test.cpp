// The side an approach came from, and the box overlap with a tolerance.
#include "objects/hit_side.h"

#include <gtest/gtest.h>

namespace {

// The approaching box in every case below. Y grows downwards, so a target with negative y lies
// above it.
constexpr HitBox kRunning{0, 0, 10, 10};

struct SideCase {
  const char* title;
  HitBox target;
  int32_t side;
};

// Shared edges count as contact and give 0; a gap of half a pixel is already a side. A side is set
// per axis, so the wide target above gives only kHitUp, because its x range covers the running
// box.
const SideCase kSides[] = {
    {"overlapping", {5, 5, 15, 15}, 0},
    {"touching on the right edge", {10, 0, 20, 10}, 0},
    {"touching below", {0, 10, 10, 20}, 0},
    {"above", {0, -20, 10, -0.5}, kHitUp},
    {"right", {10.5, 0, 20, 10}, kHitRight},
    {"below", {0, 11, 10, 20}, kHitDown},
    {"left", {-20, 0, -1, 10}, kHitLeft},
    {"upper right", {11, -20, 20, -1}, kHitUp | kHitRight},
    {"lower right", {11, 11, 20, 20}, kHitDown | kHitRight},
    {"lower left", {-20, 11, -1, 20}, kHitDown | kHitLeft},
    {"upper left", {-20, -20, -1, -1}, kHitUp | kHitLeft},
    {"wider and above", {-50, -20, 50, -1}, kHitUp},
};

TEST(HitSide, IsWhereTheTargetWas) {
  for (const SideCase& c : kSides) EXPECT_EQ(HitSide(kRunning, c.target), c.side) << c.title;
}

// These sums hold only if up, right, down and left are the bits 1, 2, 4 and 8.
TEST(HitSide, DiagonalSetsAreTheDocumentedValues) {
  EXPECT_EQ(kHitUp | kHitRight, 3);
  EXPECT_EQ(kHitDown | kHitRight, 6);
  EXPECT_EQ(kHitUp | kHitLeft, 9);
  EXPECT_EQ(kHitDown | kHitLeft, 12);
}

struct OverlapCase {
  const char* title;
  HitBox target;
  double tolerance;
  bool overlap;
};

// The gap may equal the tolerance: 10.5 - 0.999 = 9.501 reaches the edge at 10, while 11 - 0.999 =
// 10.001 misses it, and -1 + 1 = 0 just touches.
const OverlapCase kOverlaps[] = {
    {"equal edges, no tolerance", {10, 0, 20, 10}, 0, true},
    {"half a pixel apart, no tolerance", {10.5, 0, 20, 10}, 0, false},
    {"half a pixel apart, 0.999", {10.5, 0, 20, 10}, 0.999, true},
    {"a pixel apart, 0.999", {11, 0, 20, 10}, 0.999, false},
    {"a pixel apart above, 1", {0, -20, 10, -1}, 1, true},
    {"inside", {2, 2, 3, 3}, 0, true},
    {"around", {-5, -5, 15, 15}, 0, true},
    {"left and far below", {-20, 30, -1, 40}, 0.999, false},
};

TEST(BoxesOverlap, WidenTheTargetByTheTolerance) {
  for (const OverlapCase& c : kOverlaps)
    EXPECT_EQ(BoxesOverlap(kRunning, c.target, c.tolerance), c.overlap) << c.title;
}

}  // namespace
