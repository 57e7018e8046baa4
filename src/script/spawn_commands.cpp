// Spawning: a scene prepares sprites in the stopped state; these commands take stopped
// sprites from a range, place them after the running object and make them active. Nothing
// is ever allocated.
#include "common/numeric.h"
#include "engine.h"
#include "objects/angles.h"
#include "script/arguments.h"
#include "script/object_commands.h"
#include "script/object_targets.h"

namespace {

enum class Scan { kUp, kDown };

// Calls place(i) for each stopped sprite of a1..a2 that `accept` takes, in the order of
// `scan`, then makes it active and records the running object as its starter. `done(n)`,
// asked after each spawn with the number spawned so far, ends the scan.
template <typename Accept, typename Place, typename Done>
void Spawn(Engine& e, int32_t object, int32_t a1, int32_t a2, Scan scan, Accept accept, Place place,
           Done done) {
  ObjectRange range = ClampRange(e, a1, a2);
  if (range.Empty()) return;
  int32_t spawned = 0;
  int32_t step = scan == Scan::kUp ? 1 : -1;
  for (int32_t i = scan == Scan::kUp ? range.first : range.last;
       i >= range.first && i <= range.last; i += step) {
    ObjectRecord& c = e.objects.ObjectTable[size_t(i)];
    if (c.State() != kStateStopped || c.Kind() != kKindSprite || !accept(c)) continue;
    place(i);
    c.SetState(kStateActive);
    c.Set(field::cActEvt, object);
    if (done(++spawned)) break;
  }
}

// A count limit of 0, or one never reached, takes every candidate.
auto CountLimit(int32_t limit) {
  return [limit](int32_t spawned) { return spawned == limit; };
}
bool AnySprite(const ObjectRecord&) { return true; }

// The one placement path of the spawns: i's initial position (and with `withZ` its initial
// depth) is set, i is reset, and i then stands at R's position plus (dx, dy) and, with
// `withZ`, at R's depth. R is read after the reset: when R spawns itself the reset has just
// moved it to its new initial position.
void ResetAndPlace(Engine& e, int32_t object, int32_t i, int32_t initX, int32_t initY,
                   int32_t initZ, double dx, double dy, bool withZ) {
  ObjectRecord& c = e.objects.ObjectTable[size_t(i)];
  c.Set(field::cInitX, initX);
  c.Set(field::cInitY, initY);
  if (withZ) c.Set(field::InitZ, initZ);
  ResetObject(e.objects, i);
  const ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  float x = NarrowToFloat(double(r->Get(field::cXnpos)) + dx);
  float y = NarrowToFloat(double(r->Get(field::cYnpos)) + dy);
  float z = r->Get(field::cZnpos);
  c.Set(field::cXnpos, x);
  c.Set(field::cYnpos, y);
  c.Set(field::cXpos, x);
  c.Set(field::cYpos, y);
  if (withZ) {
    c.Set(field::cZnpos, z);
    c.Set(field::cZpos, z);
  }
}

// Placement modes 1 to 4 at the running object R: 1 and 2 put i's position on R's, 3 and 4
// put i's centre on R's centre; 2 and 4 also give i R's velocity. `withZ` also places and
// moves in depth. Other modes place nothing and do not reset i.
void PlaceByMode(Engine& e, int32_t object, int32_t i, int32_t mode, bool withZ) {
  if (mode < 1 || mode > 4) return;
  const ObjectRecord* r = e.objects.At(object);
  const ObjectRecord& c = e.objects.ObjectTable[size_t(i)];
  if (!r) return;
  bool centred = mode >= 3;
  // Offsets and sums are made wide: centre offsets and positions come from game data and
  // scripts, and the stored start saturates at the 32-bit range.
  int64_t offX = centred ? int64_t(r->Get(field::CentOffX)) - c.Get(field::CentOffX) : 0;
  int64_t offY = centred ? int64_t(r->Get(field::CentOffY)) - c.Get(field::CentOffY) : 0;
  // The offset is added after the truncation of the position.
  ResetAndPlace(e, object, i, SaturateToInt32(TruncToInt(r->Get(field::cXnpos)) + offX),
                SaturateToInt32(TruncToInt(r->Get(field::cYnpos)) + offY),
                TruncToInt(r->Get(field::cZnpos)), double(offX), double(offY), withZ);
  if (mode == 2 || mode == 4) {
    ObjectRecord& placed = e.objects.ObjectTable[size_t(i)];
    placed.Set(field::cXadd, r->Get(field::cXadd));
    placed.Set(field::cYadd, r->Get(field::cYadd));
    if (withZ) placed.Set(field::cZadd, r->Get(field::cZadd));
  }
}

// Placement at an offset (ox, oy) from the running object's position, at its depth.
void PlaceAtOffset(Engine& e, int32_t object, int32_t i, double ox, double oy) {
  const ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  ResetAndPlace(e, object, i, TruncToInt(ox + r->Get(field::cXnpos)),
                TruncToInt(oy + r->Get(field::cYnpos)), TruncToInt(r->Get(field::cZnpos)), ox, oy,
                true);
}

// The two offset slots a4 and a4 + 1, read once before the scan (slot 0 reads 0, slot 1 is
// cRetVal).
struct Offset {
  double x, y;
};
Offset ReadOffset(Engine& e, int32_t object, int32_t slot) {
  return {GetVar(e, object, slot), GetVar(e, object, NextSlot(slot))};
}

void SpawnByMode(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t limit, int32_t mode,
                 Scan scan) {
  Spawn(
      e, object, a1, a2, scan, AnySprite, [&](int32_t i) { PlaceByMode(e, object, i, mode, true); },
      CountLimit(limit));
}

void SpawnAtOffset(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t limit, int32_t a4,
                   Scan scan) {
  Offset o = ReadOffset(e, object, a4);
  Spawn(
      e, object, a1, a2, scan, AnySprite, [&](int32_t i) { PlaceAtOffset(e, object, i, o.x, o.y); },
      CountLimit(limit));
}

// Children stay where their own reset puts them and follow the running object as parent.
void SpawnChildren(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t limit, Scan scan) {
  Spawn(
      e, object, a1, a2, scan, AnySprite,
      [&](int32_t i) {
        ResetObject(e.objects, i);
        e.objects.ObjectTable[size_t(i)].Set(field::cParent, int32_t(int64_t(object) - int64_t(i)));
      },
      CountLimit(limit));
}

}  // namespace

void CmdSpawnObjects(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SpawnByMode(e, object, a1, a2, a3, a4, Scan::kUp);
}

void CmdSpawnObjectsDesc(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4) {
  SpawnByMode(e, object, a1, a2, a3, a4, Scan::kDown);
}

void CmdSpawnRootObjects(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4) {
  // Flat placement: the reset puts the depth at the object's own initial z.
  Spawn(
      e, object, a1, a2, Scan::kUp,
      [](const ObjectRecord& c) { return c.Get(field::cParent) == 0; },
      [&](int32_t i) { PlaceByMode(e, object, i, a4, false); }, CountLimit(a3));
}

void CmdSpawnObjectsAt(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SpawnAtOffset(e, object, a1, a2, a3, a4, Scan::kUp);
}

void CmdSpawnObjectsAtDesc(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4) {
  SpawnAtOffset(e, object, a1, a2, a3, a4, Scan::kDown);
}

void CmdSpawnChildren(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  SpawnChildren(e, object, a1, a2, a3, Scan::kUp);
}

void CmdSpawnChildrenDesc(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  SpawnChildren(e, object, a1, a2, a3, Scan::kDown);
}

void CmdSpawnFan(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  // Count, first angle, speed and angle step from four slots, read once.
  int32_t count = SlotInt(e, object, a3);
  int32_t angle = SlotInt(e, object, NextSlot(a3, 1));
  double speed = GetVar(e, object, NextSlot(a3, 2));
  int32_t step = SlotInt(e, object, NextSlot(a3, 3));
  Offset o = ReadOffset(e, object, a4);
  const AngleState& angles = e.angles;
  Spawn(
      e, object, a1, a2, Scan::kUp, AnySprite,
      [&](int32_t i) {
        PlaceAtOffset(e, object, i, o.x, o.y);
        ObjectRecord& c = e.objects.ObjectTable[size_t(i)];
        int32_t a = angle & angles.AngleMask;
        c.Set(field::cXadd, NarrowToFloat(speed * SinStep(angles, a)));
        c.Set(field::cYadd, NarrowToFloat(speed * NegCosStep(angles, a)));
        c.Set(field::cMAngle, a);
        c.Set(field::cMSpeed, NarrowToFloat(speed));
        // The next object's angle: the masked angle plus the step, wrapping.
        angle = int32_t(uint32_t(a) + uint32_t(step));
      },
      // The count is tested after each spawn, so a count of 0 or 1 spawns one object.
      [count](int32_t spawned) { return spawned >= count; });
}
