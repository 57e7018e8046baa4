/*
 * Tests a group of objects against a range of others and records which targets were touched. Each
 * command hands `GroupHits` two callables: a coarse test of a target against the whole group, and
 * an exact test per member that also writes the target's `cHitDir`. `GroupHits` itself handles the
 * range, the clearing, `cHitEvt` and the count.
 */
#include "script/group_hit_commands.h"

#include <algorithm>

#include "engine.h"
#include "objects/hit_box.h"
#include "objects/hit_side.h"
#include "script/arguments.h"
#include "script/hit_group.h"
#include "script/hit_targets.h"

namespace {

// Runs `touch` on each target of the range against each member, in ascending order of both;
// a target `touch` reports touched is counted once.
template <typename Test, typename Touch>
void GroupHits(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
               Test targetNearGroup, Touch touch) {
  // Resolved before the results are cleared, so a range slot that reads one of them still sees the
  // value of the previous test. `CountHits` in the single-object tests clears first.
  HitRange span = ClampHitRange(e, IntOperand(e, object, a3, a1), IntOperand(e, object, a4, a2));
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  r->Set(field::cHitEvt, 0);
  r->Set(field::cRetVal, 0);
  const HitGroup g(e, object);
  if (g.empty()) return;
  int32_t count = 0;
  for (int32_t n = span.first; n <= span.last; ++n) {
    ObjectRecord* t = HitCandidate(e, object, n);
    if (!t || IsGroupMember(*t, n, object) || !targetNearGroup(g, *t)) continue;
    bool touched = false;
    // The loop goes on after a touch so that the last member touched decides `cHitDir`; leaving
    // early would keep the first one's.
    for (size_t k = 0; k < g.size(); ++k) {
      if (touch(*e.objects.At(g[k].index), *t)) {
        t->Set(field::cHitEvt, object);
        touched = true;
      }
    }
    if (!touched) continue;
    r->Set(field::cHitEvt, n);
    r->Set(field::cRetVal, ++count);
  }
}

}  // namespace

void CmdGroupHitBoxCheck(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4) {
  const double tolerance = e.script.sHitCom;
  GroupHits(
      e, object, a1, a2, a3, a4,
      [tolerance](const HitGroup& g, const ObjectRecord& t) {
        // A miss here skips the member loop, which is right only while the group's box covers
        // every member and the tolerance matches the one below.
        return BoxesOverlap(g.box(), CurrentHitBox(t), tolerance);
      },
      [tolerance](const ObjectRecord& m, ObjectRecord& t) {
        if (!BoxesOverlap(CurrentHitBox(m), CurrentHitBox(t), tolerance)) return false;
        t.Set(field::cHitDir, HitSide(PreviousHitBox(m), PreviousHitBox(t)));
        return true;
      });
}

void CmdGroupHitCircleCheck(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4) {
  GroupHits(
      e, object, a1, a2, a3, a4, [](const HitGroup&, const ObjectRecord&) { return true; },
      [&e](const ObjectRecord& m, ObjectRecord& t) {
        if (!CirclesOverlap(CurrentHitCircle(m), CurrentHitCircle(t))) return false;
        t.Set(field::cHitDir, DirectionBetween(e, m, t));
        return true;
      });
}
