// Kill, stop, start, pause and resume, the branches on another object's state, the stretch
// size and hit box of the running object, and the scene-change and quit requests.
#include "engine.h"
#include "script/arguments.h"
#include "script/object_commands.h"
#include "script/object_targets.h"

namespace {

// Motion types of a paused sprite, camera or map layer: the paused routines do nothing, so
// a paused object neither moves nor runs its script.
int32_t PausedMotion(int32_t motion) {
  switch (motion) {
    case 0:
      return 11;
    case 1:
      return 4;
    case 3:
      return 5;
    case 6:
      return 7;
    case 8:
      return 9;
    default:
      return motion;
  }
}
int32_t ResumedMotion(int32_t motion) {
  switch (motion) {
    case 11:
      return 0;
    case 4:
      return 1;
    case 5:
      return 3;
    case 7:
      return 6;
    case 9:
      return 8;
    default:
      return motion;
  }
}

// Pauses or resumes one object that is stopped or active; killed objects are left alone.
void PauseOne(ObjectRecord& r, bool pause) {
  if (r.State() < kStateStopped) return;
  int32_t kind = r.Kind();
  if (IsScriptedKind(kind)) {
    int32_t motion = r.Get(field::MotionType);
    r.Set(field::MotionType, pause ? PausedMotion(motion) : ResumedMotion(motion));
  } else if (pause && kind == kKindEmitter) {
    r.SetKind(kKindPausedEmitter);
  } else if (!pause && kind == kKindPausedEmitter) {
    r.SetKind(kKindEmitter);
  }
}

void PauseOrResume(Engine& e, int32_t object, int32_t a1, int32_t a2, bool pause) {
  int32_t target = IntOperand(e, object, a2, a1);
  if (target != 0) {
    if (ObjectRecord* t = e.objects.At(target)) PauseOne(*t, pause);
    return;
  }
  // 0: every live object but the running one; the scratch record is not touched.
  for (int32_t i = 0; i < e.objects.Count(); ++i)
    if (i != object) PauseOne(e.objects.ObjectTable[size_t(i)], pause);
}

// The state branches: always-taken jump to a1 when the target is in `state`, else the
// optional jump to a2. A target outside the table takes neither.
void BranchOnState(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                   int32_t state) {
  const ObjectRecord* t = e.objects.At(RunningOr(object, IntOperand(e, object, a4, a3)));
  if (!t) return;
  if (t->State() == state)
    JumpTo(e, object, a1);
  else
    JumpIfGiven(e, object, a2);
}

}  // namespace

void CmdKillObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* t = e.objects.At(RunningOr(object, IntOperand(e, object, a3, a1)));
  if (!t || t->State() == kStateKilled) return;
  t->SetState(kStateKilled);
  int32_t kind = t->Kind();
  if (IsScriptedKind(kind)) {
    t->Set(field::cNowFlg, 2);
    if (a2 != 0) t->Set(field::cScrCnt, 0);
  } else if (IsEmitterKind(kind) && a2 != 0) {
    t->Set(field::emReady, 0);
  }
}

void CmdStopObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* t = e.objects.At(RunningOr(object, IntOperand(e, object, a3, a1)));
  if (!t || t->State() == kStateStopped) return;
  t->SetState(kStateStopped);
  if (a2 == 0) return;
  int32_t kind = t->Kind();
  if (IsScriptedKind(kind))
    t->Set(field::cScrCnt, 0);
  else if (IsEmitterKind(kind))
    t->Set(field::emReady, 0);
}

void CmdStartObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  int32_t target = RunningOr(object, IntOperand(e, object, a3, a1));
  ObjectRecord* t = e.objects.At(target);
  if (!t || t->State() == kStateActive) return;
  t->SetState(kStateActive);
  int32_t kind = t->Kind();
  if (IsScriptedKind(kind)) {
    if (target != object) t->Set(field::cActEvt, object);
    if (a2 != 0) ResetObject(e.objects, target);
  } else if (IsEmitterKind(kind) && a2 != 0) {
    t->Set(field::emReady, 0);
  }
}

void CmdPauseObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  PauseOrResume(e, object, a1, a2, true);
}

void CmdResumeObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  PauseOrResume(e, object, a1, a2, false);
}

void CmdIfObjectActive(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  BranchOnState(e, object, a1, a2, a3, a4, kStateActive);
}

void CmdGotoIfObjectStopped(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4) {
  BranchOnState(e, object, a1, a2, a3, a4, kStateStopped);
}

void CmdGotoIfObjectKilled(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4) {
  BranchOnState(e, object, a1, a2, a3, a4, kStateKilled);
}

void CmdSetZoomPercent(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  // Whole percent: 150 is one and a half times the cell.
  double percent = a2 != 0 ? GetVar(e, object, a2) : double(a1);
  if (!(percent > 0)) percent = 0;
  r->Set(field::dSXsiz, TruncToInt(r->Get(field::CellWidth) * percent * 0.01));
  r->Set(field::dSYsiz, TruncToInt(r->Get(field::CellHeight) * percent * 0.01));
}

void CmdSetHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  r->Set(field::cHitX1, a1);
  r->Set(field::cHitY1, a2);
  r->Set(field::cHitX2, a3);
  r->Set(field::cHitY2, a4);
}

void CmdChangeScene(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  int32_t scene = IntOperand(e, object, a2, a1);
  if (scene <= 0) return;
  // The loader starts at the next loop turn; this frame and this run go on as they are.
  e.script.sScene = scene;
  e.shell.SceneChangePending = 1;
}

void CmdQuitGame(Engine& e, int32_t, int32_t, int32_t, int32_t, int32_t) {
  // The running frame shuts the program down at its end.
  e.shell.QuitFlag = 1;
}
