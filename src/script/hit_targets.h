#pragma once
#include <algorithm>
#include <cstdint>

#include "engine.h"
#include "objects/angles.h"
#include "objects/hit_box.h"

// What the hit-test commands test against: a range of objects cut to the scene's live
// objects, the active sprites in it other than the running object, and the direction from
// one centre to another.

// Objects first..last, both included, cut to 0..N-1: a range from a script never reaches the
// scratch record or past the table. Empty when last < first.
struct HitRange {
  int32_t first = 0;
  int32_t last = -1;
};
inline HitRange ClampHitRange(const Engine& e, int32_t first, int32_t last) {
  return {std::max(first, 0), std::min(last, e.objects.Count() - 1)};
}

// An active sprite.
inline bool IsActiveSprite(const ObjectRecord& o) {
  return o.State() == kStateActive && o.Kind() == kKindSprite;
}

// Object n when it is an active sprite other than the running object, else null.
inline ObjectRecord* HitCandidate(Engine& e, int32_t object, int32_t n) {
  ObjectRecord* o = e.objects.At(n);
  return o && n != object && IsActiveSprite(*o) ? o : nullptr;
}

// The direction from one object's centre to another's in angle steps, as aiming at an
// object measures it.
inline int32_t DirectionBetween(const Engine& e, const ObjectRecord& from, const ObjectRecord& to) {
  HitCircle a = CurrentHitCircle(from), b = CurrentHitCircle(to);
  return AngleOf(e.angles, b.x - a.x, b.y - a.y);
}
