#include "script/group_hit_commands.h"

#include <algorithm>

#include "engine.h"
#include "objects/hit_box.h"
#include "objects/hit_side.h"
#include "script/arguments.h"
#include "script/hit_targets.h"

namespace {

// Object i belongs to the group of `group`: an active sprite that is the group's object or
// one of its children.
bool IsMember(const ObjectRecord& o, int32_t i, int32_t group) {
  return IsActiveSprite(o) && (i == group || int64_t(i) + o.Get(field::cParent) == group);
}

// The members' number range and the smallest box holding all their current boxes; found in
// one pass over the table. `count` is 0 for a group without members.
struct Group {
  int32_t first = 0, last = -1, count = 0;
  HitBox box{16777296.0, 16777296.0, -16777296.0, -16777296.0};
};
Group FindGroup(const Engine& e, int32_t group) {
  Group g;
  for (int32_t i = 0; i < e.objects.Count(); ++i) {
    const ObjectRecord& o = *e.objects.At(i);
    if (!IsMember(o, i, group)) continue;
    if (g.count++ == 0) g.first = i;
    g.last = i;
    HitBox b = CurrentHitBox(o);
    g.box.left = std::min(g.box.left, b.left);
    g.box.top = std::min(g.box.top, b.top);
    g.box.right = std::max(g.box.right, b.right);
    g.box.bottom = std::max(g.box.bottom, b.bottom);
  }
  return g;
}

// Runs `touch` on each target of the range against each member, in ascending order of both;
// a target `touch` reports touched is counted once.
template <typename Test, typename Touch>
void GroupHits(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
               Test targetNearGroup, Touch touch) {
  HitRange span = ClampHitRange(e, IntOperand(e, object, a3, a1), IntOperand(e, object, a4, a2));
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  r->Set(field::cHitEvt, 0);
  r->Set(field::cRetVal, 0);
  const Group g = FindGroup(e, object);
  if (g.count == 0) return;
  int32_t count = 0;
  for (int32_t n = span.first; n <= span.last; ++n) {
    ObjectRecord* t = HitCandidate(e, object, n);
    if (!t || IsMember(*t, n, object) || !targetNearGroup(g, *t)) continue;
    bool touched = false;
    for (int32_t i = g.first; i <= g.last; ++i) {
      ObjectRecord& m = *e.objects.At(i);
      if (IsMember(m, i, object) && touch(m, *t)) {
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
      [tolerance](const Group& g, const ObjectRecord& t) {
        return BoxesOverlap(g.box, CurrentHitBox(t), tolerance);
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
      e, object, a1, a2, a3, a4, [](const Group&, const ObjectRecord&) { return true; },
      [&e](const ObjectRecord& m, ObjectRecord& t) {
        if (!CirclesOverlap(CurrentHitCircle(m), CurrentHitCircle(t))) return false;
        t.Set(field::cHitDir, DirectionBetween(e, m, t));
        return true;
      });
}
