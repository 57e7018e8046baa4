#pragma once
#include <cstdint>

// Boxes and the side an approach came from, shared by every collision test: object against
// object, object against the tile map, particle against object.

// An axis-aligned box. Right and bottom are edges that belong to the box, so two boxes whose
// edges are equal overlap.
struct HitBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The bits of a HitSide set: where the other box lay relative to this one.
enum HitSideBit : int32_t {
  kHitUp = 1,
  kHitRight = 2,
  kHitDown = 4,
  kHitLeft = 8,
};

// Where `target` was relative to `running`, given the boxes both had at the start of the
// frame: strict comparisons without tolerance. 0 when they already overlapped; two bits for a
// diagonal approach. Opposite bits never come together for boxes whose left does not exceed
// their right and top their bottom.
constexpr int32_t HitSide(const HitBox& running, const HitBox& target) {
  int32_t side = 0;
  if (target.bottom < running.top) side |= kHitUp;
  if (target.left > running.right) side |= kHitRight;
  if (target.top > running.bottom) side |= kHitDown;
  if (target.right < running.left) side |= kHitLeft;
  return side;
}

// True when `running` overlaps `target` widened by `tolerance` on every side (0: equal edges
// still overlap).
constexpr bool BoxesOverlap(const HitBox& running, const HitBox& target, double tolerance) {
  return running.left <= target.right + tolerance && running.top <= target.bottom + tolerance &&
         running.right >= target.left - tolerance && running.bottom >= target.top - tolerance;
}
