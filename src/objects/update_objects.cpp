#include "objects/update_objects.h"

#include <algorithm>

#include "engine.h"
#include "media/d3d/mo4d.h"
#include "platform/clock/clock.h"

namespace {

bool Runs(const ObjectRecord& o) { return o.State() > 299; }

// Runs the kind routine of every live object in [first, end). A routine may move
// `CurrentObject`; the loop goes on from where it left it, but never leaves the range.
template <typename After>
void RunRange(Engine& e, int32_t first, int32_t end, After after) {
  ObjectData& od = e.objects;
  for (od.CurrentObject = first; od.CurrentObject >= first && od.CurrentObject < end;
       ++od.CurrentObject) {
    const ObjectRecord* o = od.At(od.CurrentObject);
    if (!o) break;
    if (Runs(*o)) Dispatch(od.KindRoutineTable, o->Kind(), e, od.CurrentObject);
    if (od.CurrentObject < first || od.CurrentObject >= end) break;
    after(od.CurrentObject);
  }
}

// Late frames are skipped: more than 18 ms since the last call with vertical sync, 32 ms
// without. A frame that is not skipped turns the half-frame flag over.
void DecideFrameSkip(Engine& e) {
  ObjectData& od = e.objects;
  od.FrameSkipFlag = 0;
  if (e.script.sFrmSkp != 0) {
    od.PrevUpdateTime = od.UpdateTime;
    od.UpdateTime = e.platform.clock->Now();
    uint32_t gap = platform::Elapsed(od.UpdateTime, od.PrevUpdateTime);
    uint32_t limit = e.script.sRfMode != 0 ? 18 : 32;
    if (gap > limit) {
      od.FrameSkipFlag = 1;
      return;
    }
  }
  e.script.dHalfAB = e.script.dHalfAB ? 0 : 1;
}

// A directly drawn sprite: active, of kind 1, on no camera layer.
void DrawDirect(Engine& e, int32_t index) {
  ObjectRecord* o = e.objects.At(index);
  if (!o || o->Kind() != kKindSprite || o->State() != kStateActive || o->Get(field::dLayer) != -1)
    return;
  if (e.script.s3DFlg) mo4D::SetTextureFilter(e, 1, 1);
  float x = o->Get(field::cXnpos);
  float y = o->Get(field::cYnpos);
  // A negative position is lowered so that truncation rounds it down.
  o->Set(field::dXdwpos, x < 0 ? static_cast<float>(x - 0.999) : x);
  o->Set(field::dYdwpos, y < 0 ? static_cast<float>(y - 0.999) : y);
  Dispatch(e.objects.DrawTable, o->Get(field::dDrawFn), e, index);
}

// Stores where every live object is, for the next frame's movement.
void StorePreviousPositions(Engine& e) {
  ObjectData& od = e.objects;
  int32_t n = od.Count();
  for (od.CurrentObject = 0; od.CurrentObject < n; ++od.CurrentObject) {
    ObjectRecord& o = od.ObjectTable[static_cast<size_t>(od.CurrentObject)];
    if (!Runs(o) || o.Kind() == kKindEmitter || o.Kind() == kKindPausedEmitter) continue;
    float x = o.Get(field::cXnpos), y = o.Get(field::cYnpos);
    o.Set(field::cXlsadd, x - o.Get(field::cXpos));
    o.Set(field::cYlsadd, y - o.Get(field::cYpos));
    o.Set(field::cXpos, x);
    o.Set(field::cYpos, y);
    o.Set(field::cZpos, o.Get(field::cZnpos));
  }
}

}  // namespace

void UpdateObjects(Engine& e) {
  ObjectData& od = e.objects;
  // The ranges come from the event data: they are kept inside the live objects, so the
  // scratch record is never run.
  int64_t n = od.Count();
  int64_t camFirst = std::clamp<int64_t>(od.Counts.CameraFirst, 0, n);
  int64_t camEnd =
      std::clamp<int64_t>(int64_t{od.Counts.CameraFirst} + od.Counts.CameraCount, camFirst, n);
  int64_t direct = std::clamp<int64_t>(od.Counts.Direct, 0, n);

  RunRange(e, static_cast<int32_t>(camFirst), static_cast<int32_t>(camEnd), [](int32_t) {});
  DecideFrameSkip(e);
  RunRange(e, 0, static_cast<int32_t>(direct), [&e](int32_t index) { DrawDirect(e, index); });
  StorePreviousPositions(e);
}
