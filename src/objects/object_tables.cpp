/*
 * Fills the two dispatch tables and links them: an object's kind picks an entry in the first, and
 * the sprite entry looks up the second by motion type.
 */
#include "objects/object_tables.h"

#include "engine.h"
#include "objects/cameras.h"
#include "objects/map_layers.h"
#include "objects/motion.h"

void DoNothing(Engine&, int32_t) {}

void InitObjectKindTable(Engine& e) {
  auto& t = e.objects.KindRoutineTable;
  // The emitters' entries are the particle layer's (InstallEmitterKinds): kept when it has
  // already put them there.
  ObjectRoutine emitter = t[kKindEmitter], paused = t[kKindPausedEmitter];
  // This overwrites every entry, so the emitter routines must be read before it; a null one leaves
  // DoNothing in place.
  t.fill(&DoNothing);
  t[kKindSprite] = &RunMotionRoutine;
  t[kKindCamera] = &CameraRoutine;
  t[kKindMapLayer] = &MapLayerRoutine;
  t[kKindCameraByDepth] = &CameraRoutineZSorted;
  t[kKindCameraByBottom] = &CameraRoutineYSorted;
  if (emitter) t[kKindEmitter] = emitter;
  if (paused) t[kKindPausedEmitter] = paused;
}

void InitMotionTypeTable(Engine& e) { FillMotionTypeTable(e.objects.MotionRoutineTable); }

void RunMotionRoutine(Engine& e, int32_t index) {
  const ObjectRecord* o = e.objects.At(index);
  if (!o) return;
  Dispatch(e.objects.MotionRoutineTable, o->Get(field::MotionType), e, index);
}
