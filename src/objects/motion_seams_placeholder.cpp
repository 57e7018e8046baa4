// Stand-ins for routines other areas are building; removed when those land.
#include "engine.h"
#include "objects/motion_seams.h"


namespace {
// The target of the object commands: a1, 0 meaning the running object.
ObjectRecord* CommandTarget(Engine& e, int32_t object, int32_t a1) {
  return e.objects.At(a1 == 0 ? object : a1);
}
bool Sprite(int32_t kind) { return kind == kKindSprite || (kind >= 11 && kind <= 14); }
}  // namespace

void CmdKillObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* t = CommandTarget(e, object, a1);
  if (!t || t->State() == kStateKilled) return;
  t->SetState(kStateKilled);
  if (Sprite(t->Kind())) {
    t->Set(field::cNowFlg, 2);
    if (a2 != 0) t->Set(field::cScrCnt, 0);
  }
}

void CmdStopObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* t = CommandTarget(e, object, a1);
  if (!t || t->State() == kStateStopped) return;
  t->SetState(kStateStopped);
  if (Sprite(t->Kind()) && a2 != 0) t->Set(field::cScrCnt, 0);
}

void CmdStartObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  int32_t target = a1 == 0 ? object : a1;
  ObjectRecord* t = e.objects.At(target);
  if (!t || t->State() == kStateActive) return;
  t->SetState(kStateActive);
  if (Sprite(t->Kind()) && target != object) t->Set(field::cActEvt, object);
  if (a2 != 0) ResetObject(e.objects, target);
}

void EmitParticles(Engine&, int32_t) {}
