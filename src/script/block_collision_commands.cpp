#include "script/block_collision_commands.h"

#include "engine.h"
#include "objects/hit_box.h"
#include "objects/hit_side.h"
#include "script/hit_targets.h"
#include "script/variables.h"

namespace {

enum class Pushed { kRunning, kOthers };

// Sets a float position so that the edge `offset` pixels from it lands on `edge`.
void PlaceEdge(ObjectRecord& o, RecordField<float> position, RecordField<int32_t> offset,
               double edge) {
  o.Set(position, static_cast<float>(edge - o.Get(offset)));
}
void AddTo(ObjectRecord& o, RecordField<float> position, double by) {
  o.Set(position, static_cast<float>(double(o.Get(position)) + by));
}

// The sides a single block may be resolved on: one side, or a diagonal (resolved vertically).
bool ResolvableAlone(int32_t m) {
  constexpr uint32_t kSets =
      1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 6 | 1u << 8 | 1u << 9 | 1u << 12;
  return m >= 0 && m < 16 && (kSets >> m & 1u) != 0;
}

// The only block hit: a diagonal set is resolved on its vertical side.
void ResolveAlone(ObjectRecord& r, ObjectRecord& o, int32_t m, Pushed pushed) {
  HitBox rb = CurrentHitBox(r), ob = CurrentHitBox(o);
  bool blockAbove = m == 1 || m == 3 || m == 9;
  bool blockBelow = m == 4 || m == 6 || m == 12;
  if (pushed == Pushed::kRunning) {
    if (blockAbove) {
      PlaceEdge(r, field::cYnpos, field::cHitY1, ob.bottom + 1);
      r.Set(field::cYadd, 0.0f);
    } else if (m == kHitRight) {
      PlaceEdge(r, field::cXnpos, field::cHitX2, ob.left - 1);
      r.Set(field::cXadd, 0.0f);
    } else if (blockBelow) {
      PlaceEdge(r, field::cYnpos, field::cHitY2, ob.top - 1);
      r.Set(field::cYadd, 0.0f);
    } else if (m == kHitLeft) {
      PlaceEdge(r, field::cXnpos, field::cHitX1, ob.right + 1);
      r.Set(field::cXadd, 0.0f);
    }
  } else {
    if (blockAbove)
      PlaceEdge(o, field::cYnpos, field::cHitY2, rb.top - 1);
    else if (m == kHitRight)
      PlaceEdge(o, field::cXnpos, field::cHitX1, rb.right + 1);
    else if (blockBelow)
      PlaceEdge(o, field::cYnpos, field::cHitY1, rb.bottom + 1);
    else if (m == kHitLeft)
      PlaceEdge(o, field::cXnpos, field::cHitX2, rb.left - 1);
  }
}

// One of several blocks: only a single side acts. The running object is moved only away
// from the block; a block is always moved. True when the block was on a side that acts.
bool ResolveOneOfMany(ObjectRecord& r, int32_t object, ObjectRecord& o, int32_t n, int32_t m,
                      Pushed pushed) {
  if (m != kHitUp && m != kHitRight && m != kHitDown && m != kHitLeft) return false;
  HitBox rb = CurrentHitBox(r), ob = CurrentHitBox(o);
  if (pushed == Pushed::kRunning) {
    // Moves the running object by p across the side and stops it there.
    auto push = [&](RecordField<float> position, RecordField<float> velocity, double p) {
      AddTo(r, position, p);
      r.Set(velocity, 0.0f);
      r.Set(field::cHitEvt, n);
    };
    double p;
    switch (m) {
      case kHitUp:
        if ((p = ob.bottom - rb.top + 1) > 0) push(field::cYnpos, field::cYadd, p);
        break;
      case kHitRight:
        if ((p = ob.left - rb.right - 1) < 0) push(field::cXnpos, field::cXadd, p);
        break;
      case kHitDown:
        if ((p = ob.top - rb.bottom - 1) < 0) push(field::cYnpos, field::cYadd, p);
        break;
      default:
        if ((p = ob.right - rb.left + 1) > 0) push(field::cXnpos, field::cXadd, p);
        break;
    }
  } else {
    ResolveAlone(r, o, m, pushed);
    r.Set(field::cHitEvt, n);
  }
  o.Set(field::cHitEvt, object);
  o.Set(field::cHitDir, m);
  return true;
}

void BlockCollision(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                    Pushed pushed) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  r->Set(field::cHitEvt, 0);
  r->Set(field::cRetVal, 0);

  // The blocks hit form a list through their `cHitEvt`, each naming the block collected
  // before it (the first 0), walked from the last one back; every link is rewritten on the
  // way.
  const double tolerance = e.script.sHitCom;
  const HitBox rb = CurrentHitBox(*r);
  HitRange span = ClampHitRange(e, a1, a2);
  int32_t collected = 0, last = 0;
  for (int32_t n = span.first; n <= span.last; ++n) {
    ObjectRecord* o = HitCandidate(e, object, n);
    if (!o || !BoxesOverlap(rb, CurrentHitBox(*o), tolerance)) continue;
    o->Set(field::cHitEvt, collected == 0 ? 0 : last);
    last = n;
    ++collected;
  }

  if (collected == 0) {
    r->Set(field::cRetVal, 0);
    SetVar(e, object, a3, 0);
    return;
  }

  const HitBox rPrev = PreviousHitBox(*r);
  if (collected == 1) {
    ObjectRecord& o = *e.objects.At(last);
    int32_t sides = HitSide(rPrev, PreviousHitBox(o));
    o.Set(field::cHitEvt, 0);
    int32_t m = sides & a4;
    if (ResolvableAlone(m)) {
      ResolveAlone(*r, o, m, pushed);
      r->Set(field::cHitEvt, last);
      o.Set(field::cHitEvt, object);
      o.Set(field::cHitDir, m);
      r->Set(field::cRetVal, 1);
    } else {
      r->Set(field::cRetVal, 0);
    }
    SetVar(e, object, a3, sides);
    return;
  }

  // The walk stops at a link of 0, so object 0 is never visited among several blocks. Links
  // always name a lower number; the test on it only guards the walk's end.
  int32_t allSides = 0, resolved = 0;
  for (int32_t n = last; n != 0;) {
    ObjectRecord& o = *e.objects.At(n);
    int32_t next = o.Get(field::cHitEvt);
    int32_t sides = HitSide(rPrev, PreviousHitBox(o));
    o.Set(field::cHitEvt, 0);
    allSides |= sides;
    if (ResolveOneOfMany(*r, object, o, n, sides & a4, pushed)) ++resolved;
    if (next < 0 || next >= n || !e.objects.At(next)) break;
    n = next;
  }
  r->Set(field::cRetVal, resolved);
  SetVar(e, object, a3, allSides);
}

}  // namespace

void CmdBlockCollision(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  BlockCollision(e, object, a1, a2, a3, a4, Pushed::kRunning);
}

void CmdBlockCollisionPushOthers(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                                 int32_t a4) {
  BlockCollision(e, object, a1, a2, a3, a4, Pushed::kOthers);
}
