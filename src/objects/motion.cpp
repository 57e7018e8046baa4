/*
 * Moves sprites, cameras and map layers by one frame per call, working on the object's record in
 * the table. The route and animation routines share one shape: restart on the first frame, leave
 * unless active, move, then count the frame. That counter, `cScrCnt`, is also the first-frame
 * test, so a restart must leave it non-zero. The routines are reached through the motion table,
 * whose two script entries are installed separately.
 */
#include "objects/motion.h"

#include "engine.h"
#include "objects/animation.h"
#include "objects/object_routines.h"
#include "objects/routes.h"

namespace {

// The first frame an object runs restarts it from its initial fields.
bool FirstFrame(const ObjectRecord& o) { return o.Get(field::cScrCnt) == 0; }

// The frame counter wraps rather than overflowing.
void CountFrame(ObjectRecord& o) {
  o.Set(field::cScrCnt, static_cast<int32_t>(uint32_t(o.Get(field::cScrCnt)) + 1));
}

void ApplyVelocity(ObjectRecord& o) {
  o.Set(field::cXnpos, o.Get(field::cXnpos) + o.Get(field::cXadd));
  o.Set(field::cYnpos, o.Get(field::cYnpos) + o.Get(field::cYadd));
  o.Set(field::cZnpos, o.Get(field::cZnpos) + o.Get(field::cZadd));
}

void MotionAnimate(Engine& e, int32_t index, bool once) {
  ObjectRecord* o = e.objects.At(index);
  if (!o || o->Get(field::SheetAnim) == 0) return;
  // The restart comes before the state test: an object that begins stopped still takes its initial
  // position, and is not restarted when it becomes active later.
  if (FirstFrame(*o)) {
    ResetObject(e.objects, index);
    o->Set(field::cAnmCnt, o->Get(field::cAnimSp));
  }
  if (o->State() != kStateActive) return;
  if (o->Get(field::cPthEvt) != 0) FollowRoute(e, index);
  ApplyVelocity(*o);
  // The animation call stands left of `&&` so that it runs for looping objects too.
  if (AnimateForwardLoop(e, index) == 0 && once) o->SetState(kStateStopped);
  CountFrame(*o);
}

}  // namespace

void MotionRoute(Engine& e, int32_t index) {
  ObjectRecord* o = e.objects.At(index);
  if (!o) return;
  if (FirstFrame(*o)) ResetObject(e.objects, index);
  if (o->State() != kStateActive) return;
  if (o->Get(field::cPthEvt) != 0) FollowRoute(e, index);
  CountFrame(*o);
}

void MotionFollowMouse(Engine& e, int32_t index) {
  ObjectRecord* o = e.objects.At(index);
  if (!o) return;
  if (FirstFrame(*o)) {
    ResetObject(e.objects, index);
    if (e.platform.window)
      e.platform.window->SetCursorPos(o->Get(field::cInitX) + e.shell.ClientOriginX,
                                      o->Get(field::cInitY) + e.shell.ClientOriginY);
  }
  // The position follows the mouse even while the object is stopped; only animation and counting
  // need the active state.
  o->Set(field::cXnpos, static_cast<float>(e.shell.MouseX));
  o->Set(field::cYnpos, static_cast<float>(e.shell.MouseY));
  if (o->State() != kStateActive) return;
  if (o->Get(field::SheetAnim) != 0) AnimateForwardLoop(e, index);
  CountFrame(*o);
}

void MotionAnimateOnce(Engine& e, int32_t index) { MotionAnimate(e, index, true); }
void MotionAnimateLoop(Engine& e, int32_t index) { MotionAnimate(e, index, false); }

void MotionFollowParent(Engine& e, int32_t index) {
  ObjectRecord* o = e.objects.At(index);
  if (!o) return;
  int32_t offset = o->Get(field::cParent);
  if (offset == 0) return;
  // `cParent` is relative: object 40 with -3 follows object 37. The 64-bit sum cannot overflow
  // before the range test.
  int64_t parentIndex = int64_t(index) + offset;
  if (parentIndex < 0 || parentIndex > INT32_MAX) return;
  const ObjectRecord* p = e.objects.At(int32_t(parentIndex));
  if (!p) return;
  if (FirstFrame(*o)) ResetObject(e.objects, index);
  o->Set(field::cXnpos, static_cast<float>(o->Get(field::cInitX) + p->Get(field::cXnpos)));
  o->Set(field::cYnpos, static_cast<float>(o->Get(field::cInitY) + p->Get(field::cYnpos)));
  // The state is rewritten from the parent on each call, so one set elsewhere does not last.
  bool shown = p->State() == kStateActive && p->Get(field::cNowFrm) == o->Get(field::ParentFrame);
  o->SetState(shown ? kStateActive : kStateStopped);
  if (shown) CountFrame(*o);
}

void FillMotionTypeTable(MotionRoutineTable& table) {
  // Saved first, because the assignment below overwrites the whole table; a refill thus keeps
  // script routines already installed.
  MotionRoutine script = table[kMotionScriptType], scriptOnly = table[kMotionScriptOnlyType];
  table = {MotionRoute,       DoNothing, MotionFollowMouse,  DoNothing,
           DoNothing,         DoNothing, MotionAnimateOnce,  DoNothing,
           MotionAnimateLoop, DoNothing, MotionFollowParent, DoNothing};
  if (script) table[kMotionScriptType] = script;
  if (scriptOnly) table[kMotionScriptOnlyType] = scriptOnly;
}
