#include "script/animation_commands.h"

#include <algorithm>

#include "engine.h"
#include "objects/animation.h"
#include "script/arguments.h"

namespace {

// The animation-definition object of a sprite, null without one (or when the word names no
// object of the table).
const ObjectRecord* Definition(Engine& e, const ObjectRecord& o) {
  int32_t d = o.Get(field::SheetAnim);
  return d != 0 ? e.objects.At(d) : nullptr;
}

// Animation numbers whose boundaries lie inside the definition record.
bool InList(int32_t a) { return a >= 0 && a <= kMaxAnimation; }

int64_t Bound(const ObjectRecord& def, int32_t k) {
  return def.WordAt(field::kAnimBound0 + 4 * uint32_t(k));
}
// Animation 0 runs from frame 0 to B[1], animation a from B[a] + 1 to B[a + 1].
int64_t FirstFrame(const ObjectRecord& def, int32_t a) { return a >= 1 ? Bound(def, a) + 1 : 0; }
int64_t LastFrame(const ObjectRecord& def, int32_t a) { return Bound(def, a + 1); }

// Frames are 16-bit: a boundary stored into one keeps its low 16 bits.
int16_t Frame16(int64_t f) { return static_cast<int16_t>(static_cast<uint16_t>(f)); }

void Step(Engine& e, int32_t object, int32_t (*stepper)(Engine&, int32_t)) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  o->Set(field::cRetVal, 0);
  if (!Definition(e, *o) || o->State() == kStateStopped) return;
  stepper(e, object);
}

}  // namespace

void CmdSetAnimation(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  int32_t n = IntOperand(e, object, a2, a1);
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  const ObjectRecord* def = Definition(e, *o);
  if (!def || !InList(n)) return;
  o->Set(field::cNowAnm, Frame16(n));
  int16_t frame = Frame16(FirstFrame(*def, n));
  o->Set(field::cNowFrm, frame);
  SetSheetCell(*o, frame);
  o->Set(field::LastAnim, int32_t(o->Get(field::cNowAnm)));
  o->Set(field::cAnmCnt, o->Get(field::cAnimSp));
}

void CmdChangeAnimation(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  int32_t n = IntOperand(e, object, a2, a1);
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  const ObjectRecord* def = Definition(e, *o);
  int32_t old = o->Get(field::cNowAnm);
  if (!def || !InList(n) || old > kMaxAnimation) return;
  // The frame keeps its offset from the start of the old animation, when the new one is long
  // enough; else it starts over.
  int64_t offset = std::max<int64_t>(o->Get(field::cNowFrm) - FirstFrame(*def, old), 0);
  o->Set(field::cNowAnm, Frame16(n));
  if (o->Get(field::LastAnim) == n) return;
  int64_t frame = FirstFrame(*def, n) + offset;
  if (frame > LastFrame(*def, n)) frame = FirstFrame(*def, n);
  o->Set(field::cNowFrm, Frame16(frame));
  o->Set(field::LastAnim, n);
  SetSheetCell(*o, o->Get(field::cNowFrm));
}

void CmdAnimateLoop(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  Step(e, object, AnimateForwardLoop);
}
void CmdAnimateOnce(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  Step(e, object, AnimateForwardOnce);
}
void CmdAnimateStepA(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  Step(e, object, AnimateBackwardLoop);
}
void CmdAnimateStepB(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  Step(e, object, AnimateBackwardOnce);
}

// The timer and range check for scripts that move `cNowFrm` themselves: 0 while waiting, 1
// on a step inside the range, 2 when the frame was at or before the first frame, 3 when at or
// past the last one.
void CmdAnimateReport(Engine& e, int32_t object, int32_t a1, int32_t, int32_t, int32_t) {
  SetVar(e, object, a1, 0);
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  const ObjectRecord* def = Definition(e, *o);
  const int32_t a = o->Get(field::cNowAnm);
  if (!def || o->State() == kStateStopped || !InList(a)) return;
  int32_t count = o->Get(field::cAnmCnt);
  if (count != 0 && a == o->Get(field::LastAnim)) {
    o->Set(field::cAnmCnt, static_cast<int32_t>(uint32_t(count) - 1));
    return;
  }
  SetVar(e, object, a1, 1);
  if (int64_t first = FirstFrame(*def, a); o->Get(field::cNowFrm) <= first) {
    o->Set(field::cNowFrm, Frame16(first));
    SetVar(e, object, a1, 2);
  }
  if (int64_t last = LastFrame(*def, a); o->Get(field::cNowFrm) >= last) {
    o->Set(field::cNowFrm, Frame16(last));
    SetVar(e, object, a1, 3);
  }
  SetSheetCell(*o, o->Get(field::cNowFrm));
  o->Set(field::LastAnim, a);
  o->Set(field::cAnmCnt, o->Get(field::cAnimSp));
}
