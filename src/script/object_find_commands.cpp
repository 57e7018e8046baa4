// Finding sprites by state or distance, counting the active ones and stopping a range.
// Only sprites (kind 1) are candidates.
#include <cfloat>

#include "engine.h"
#include "script/arguments.h"
#include "script/object_commands.h"
#include "script/object_geometry.h"
#include "script/object_targets.h"

namespace {

bool IsSpriteIn(const ObjectRecord& r, int32_t state) {
  return r.Kind() == kKindSprite && r.State() == state;
}

// cRetVal = the first sprite of a1..a2 in `state`, 0 when there is none.
void FindFirstInState(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t state) {
  SetRetVal(e, object, 0);
  ObjectRange range = ClampRange(e, a1, a2);
  for (int32_t i = range.first; i <= range.last; ++i) {
    if (IsSpriteIn(e.objects.ObjectTable[size_t(i)], state)) {
      SetRetVal(e, object, i);
      return;
    }
  }
}

// cRetVal = the active sprite of a1..a2 whose centre is nearest the running object's, 0 when
// there is none. `accept` filters the candidates. Squared distances are compared; the best
// one is kept as a 32-bit float, and an equal distance keeps the lower number. The caller
// has cleared cRetVal before reading its slot arguments, so a slot argument naming cRetVal
// reads 0.
template <typename Accept>
void FindNearest(Engine& e, int32_t object, int32_t a1, int32_t a2, Accept accept) {
  const ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  double rx = CentreX(*r), ry = CentreY(*r);
  double best = FLT_MAX;
  int32_t found = 0;
  ObjectRange range = ClampRange(e, a1, a2);
  for (int32_t i = range.first; i <= range.last; ++i) {
    const ObjectRecord& c = e.objects.ObjectTable[size_t(i)];
    if (!IsSpriteIn(c, kStateActive) || !accept(i, c)) continue;
    double dx = CentreX(c) - rx, dy = CentreY(c) - ry;
    double d = dx * dx + dy * dy;
    if (d < best) {
      found = i;
      best = NarrowToFloat(d);
    }
  }
  SetRetVal(e, object, found);
}

}  // namespace

void CmdFindKilledObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  FindFirstInState(e, object, a1, a2, kStateKilled);
}

void CmdFindStoppedObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  FindFirstInState(e, object, a1, a2, kStateStopped);
}

void CmdFindNearestObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  SetRetVal(e, object, 0);
  // The excluded number is read even when a3 is 0: slot 0 reads 0, so object 0 is excluded.
  int32_t excluded = SlotInt(e, object, a3);
  FindNearest(e, object, a1, a2,
              [excluded](int32_t i, const ObjectRecord&) { return i != excluded; });
}

void CmdFindNearestOnLayer(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4) {
  SetRetVal(e, object, 0);
  int32_t layer = IntOperand(e, object, a4, a3);
  FindNearest(e, object, a1, a2,
              [layer](int32_t, const ObjectRecord& c) { return c.Get(field::dLayer) == layer; });
}

void CmdCountActiveObjects(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  int32_t count = 0;
  ObjectRange range = ClampRange(e, a1, a2);
  for (int32_t i = range.first; i <= range.last; ++i)
    if (IsSpriteIn(e.objects.ObjectTable[size_t(i)], kStateActive)) ++count;
  SetRetVal(e, object, count);
  if (a3 != 0) SetVar(e, object, a3, count);
}

void CmdStopObjects(Engine& e, int32_t, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  int32_t stopped = 0;
  ObjectRange range = ClampRange(e, a1, a2);
  for (int32_t i = range.first; i <= range.last; ++i) {
    ObjectRecord& c = e.objects.ObjectTable[size_t(i)];
    if (!IsSpriteIn(c, kStateActive)) continue;
    c.SetState(kStateStopped);
    if (a4 != 0) c.Set(field::cScrCnt, 0);
    // A limit of 0 (or one never reached) stops them all.
    if (++stopped == a3) break;
  }
}
