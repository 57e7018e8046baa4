/*
 * Tests the running object's box or circle against other objects and stores the outcome in record
 * fields. All commands but one are put together from parts: a range, an overlap test and a writer
 * for `cHitDir`, which `CountHits` applies to the candidates `HitCandidate` lets through.
 * `CmdHitBoxVsRect` stands apart, testing one rectangle from its arguments and writing only
 * `cRetVal`.
 */
#include "script/hit_commands.h"

#include "engine.h"
#include "objects/hit_box.h"
#include "objects/hit_side.h"
#include "script/arguments.h"
#include "script/hit_targets.h"

namespace {

// Clears the running object's results, resolves the range through `range` (which may read
// the cleared variables), then for every candidate that `test` accepts records the hit:
// target `cHitEvt`, the target's `cHitDir` through `direction`, running `cHitEvt`, count.
template <typename Range, typename Test, typename Direction>
void CountHits(Engine& e, int32_t object, Range range, Test test, Direction direction) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  r->Set(field::cHitEvt, 0);
  r->Set(field::cRetVal, 0);
  // Called only now, after the clearing, so a bound taken from a result variable reads 0 and not
  // the last test's value.
  HitRange span = range();
  int32_t count = 0;
  for (int32_t n = span.first; n <= span.last; ++n) {
    ObjectRecord* t = HitCandidate(e, object, n);
    if (!t || !test(*r, *t)) continue;
    t->Set(field::cHitEvt, object);
    direction(*r, *t);
    // Numbers ascend, so the highest one hit remains: hits on 4 and 9 leave `cHitEvt` at 9 and
    // `cRetVal` at 2.
    r->Set(field::cHitEvt, n);
    r->Set(field::cRetVal, ++count);
  }
}

// The range of the plain box and circle tests: first = slot a3, else a1; last = slot a4,
// else a2.
auto SlotRange(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  // The arguments are captured by value and the slots read only when `CountHits` calls this, which
  // is what puts the reads after the clearing.
  return [&e, object, a1, a2, a3, a4] {
    return ClampHitRange(e, IntOperand(e, object, a3, a1), IntOperand(e, object, a4, a2));
  };
}
// Takes no slots, which leaves a3 free to carry the depth window in the commands that have one.
auto LiteralRange(Engine& e, int32_t a1, int32_t a2) {
  return [&e, a1, a2] { return ClampHitRange(e, a1, a2); };
}

// What a hit writes into the target's `cHitDir`.
void WriteSide(ObjectRecord& r, ObjectRecord& t) {
  // Uses the previous boxes, because boxes that already overlap no longer show clearly which side
  // was met.
  t.Set(field::cHitDir, HitSide(PreviousHitBox(r), PreviousHitBox(t)));
}
auto WriteDirection(const Engine& e) {
  return
      [&e](ObjectRecord& r, ObjectRecord& t) { t.Set(field::cHitDir, DirectionBetween(e, r, t)); };
}
// For the zoomed box tests: a hit leaves the target's `cHitDir` as it was.
void WriteNothing(ObjectRecord&, ObjectRecord&) {}

// The depth window: the target's depth within w of the running object's, both ends included.
auto WithinDepth(double w) {
  // At depth 100 with w = 5, targets from 95 to 105 pass. A negative w accepts nothing.
  return [w](const ObjectRecord& r, const ObjectRecord& t) {
    double z = r.Get(field::cZnpos), tz = t.Get(field::cZnpos);
    return z - w <= tz && tz <= z + w;
  };
}

// Tolerance 0, so `sHitCom` has no effect on the tests built on this, unlike `CmdHitBoxCheck`.
bool ExactBoxes(const ObjectRecord& r, const ObjectRecord& t) {
  return BoxesOverlap(CurrentHitBox(r), CurrentHitBox(t), 0);
}
bool ZoomedBoxes(const ObjectRecord& r, const ObjectRecord& t) {
  return BoxesOverlap(ZoomedHitBox(r), ZoomedHitBox(t), 0);
}

}  // namespace

void CmdHitBoxCheck(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const double tolerance = e.script.sHitCom;
  CountHits(
      e, object, SlotRange(e, object, a1, a2, a3, a4),
      [tolerance](const ObjectRecord& r, const ObjectRecord& t) {
        return BoxesOverlap(CurrentHitBox(r), CurrentHitBox(t), tolerance);
      },
      WriteSide);
}

void CmdHitCircleCheck(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  CountHits(
      e, object, SlotRange(e, object, a1, a2, a3, a4),
      [](const ObjectRecord& r, const ObjectRecord& t) {
        return CirclesOverlap(CurrentHitCircle(r), CurrentHitCircle(t));
      },
      WriteDirection(e));
}

void CmdHitBoxCheckZ(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  // a3 is in hundredths: 250 allows 2.5 either way. The lambda below may hold `depth` by reference
  // because `CountHits` finishes before this function returns.
  auto depth = WithinDepth(a3 * 0.01);
  CountHits(
      e, object, LiteralRange(e, a1, a2),
      [&depth](const ObjectRecord& r, const ObjectRecord& t) {
        return depth(r, t) && ExactBoxes(r, t);
      },
      WriteSide);
}

void CmdHitBoxVsRect(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  // The arguments are whole units, not hundredths, and fill `HitBox` in the order of its members.
  // The result is 0 or 1, and `cHitEvt` keeps its old value.
  HitBox rect{double(a1), double(a2), double(a3), double(a4)};
  r->Set(field::cRetVal, BoxesOverlap(CurrentHitBox(*r), rect, 0) ? 1 : 0);
}

void CmdHitBoxCheckZoom(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  CountHits(e, object, LiteralRange(e, a1, a2), ZoomedBoxes, WriteNothing);
}

void CmdHitCircleCheckZoom(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  CountHits(
      e, object, LiteralRange(e, a1, a2),
      [](const ObjectRecord& r, const ObjectRecord& t) {
        return CirclesOverlap(ZoomedHitCircle(r), ZoomedHitCircle(t));
      },
      WriteDirection(e));
}

void CmdHitBoxCheckZoomZ(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  auto depth = WithinDepth(a3 * 0.01);
  CountHits(
      e, object, LiteralRange(e, a1, a2),
      [&depth](const ObjectRecord& r, const ObjectRecord& t) {
        return depth(r, t) && ZoomedBoxes(r, t);
      },
      WriteNothing);
}
