#include "objects/object_tables.h"

#include "engine.h"
#include "objects/cameras.h"
#include "objects/map_layers.h"
#include "objects/motion.h"
#include "particles/emitter_update.h"

void DoNothing(Engine&, int32_t) {}

void InitObjectKindTable(Engine& e) {
  auto& t = e.objects.KindRoutineTable;
  t.fill(&DoNothing);
  t[kKindSprite] = &RunMotionRoutine;
  t[kKindCamera] = &CameraRoutine;
  t[kKindMapLayer] = &MapLayerRoutine;
  t[kKindCameraByDepth] = &CameraRoutineZSorted;
  t[kKindCameraByBottom] = &CameraRoutineYSorted;
  t[kKindEmitter] = &UpdateEmitter;
  t[kKindPausedEmitter] = &ParticleSystemRoutine;
}

void InitMotionTypeTable(Engine& e) { FillMotionTypeTable(e.objects.MotionRoutineTable); }

void RunMotionRoutine(Engine& e, int32_t index) {
  const ObjectRecord* o = e.objects.At(index);
  if (!o) return;
  Dispatch(e.objects.MotionRoutineTable, o->Get(field::MotionType), e, index);
}
