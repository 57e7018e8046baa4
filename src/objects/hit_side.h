#pragma once
#include <cstdint>

// The side of a box on which something was met: the bits of the hit tests' side sets.
enum HitSide : int32_t {
  kHitUp = 1,
  kHitRight = 2,
  kHitDown = 4,
  kHitLeft = 8,
};
