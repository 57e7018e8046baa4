#pragma once
#include <cstdint>

#include "engine.h"
#include "objects/object_routines.h"

// The calls of the motion layer into the routines the layers above handed down
// (`ObjectData::HandedDown`).

// The value of variable `slot` on object `object`; 0 before the script layer handed its
// variables down.
inline double HandedDownVar(Engine& e, int32_t object, int32_t slot) {
  auto get = e.objects.HandedDown.GetVar;
  return get ? get(e, object, slot) : 0.0;
}

// Stores `value` into variable `slot` of object `object`.
inline void HandedDownSetVar(Engine& e, int32_t object, int32_t slot, double value) {
  if (auto set = e.objects.HandedDown.SetVar) set(e, object, slot, value);
}

// Runs an object command of the script layer for the running object `object`.
inline void RunHandedDown(ObjectCommand command, Engine& e, int32_t object, int32_t a1, int32_t a2,
                          int32_t a3, int32_t a4) {
  if (command) command(e, object, a1, a2, a3, a4);
}

// One emission of emitter `emitter`, through the particle layer.
inline void HandedDownEmit(Engine& e, int32_t emitter) {
  if (auto emit = e.objects.HandedDown.EmitParticles) emit(e, emitter);
}
