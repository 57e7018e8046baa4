#pragma once
#include <algorithm>
#include <cstdint>

#include "engine.h"
#include "particles/emitter_fields.h"

// An emitter as the particle code works on it: its record and pool, and the slots and trail
// points that may be used. Both sizes come from the pool the scene made, so a record changed
// later (by a script or a damaged save) can never index past it.
struct EmitterRef {
  ObjectRecord* rec = nullptr;
  ParticlePool* pool = nullptr;
  int32_t capacity = 0;  // usable slots: the record's count, at most the pool's
  int32_t trail = 0;     // trail points kept besides the head

  explicit operator bool() const { return rec != nullptr; }
  Particle& at(int32_t slot) { return pool->Particles[size_t(slot)]; }
  TrailPoint* trailOf(int32_t slot) { return pool->Trail(size_t(slot)); }
};

// True when `index` names a live object of the table (not the scratch record) that is an
// emitter.
inline bool IsEmitterObject(Engine& e, int32_t index) {
  const ObjectRecord* r = e.objects.At(index);
  return r && index < e.objects.Count() && IsEmitterKind(r->Kind());
}

// The emitter `index`, or an empty reference when that object is no emitter.
inline EmitterRef EmitterAt(Engine& e, int32_t index) {
  EmitterRef em;
  if (!IsEmitterObject(e, index)) return em;
  em.rec = e.objects.At(index);
  em.pool = PoolOf(e, index);
  if (em.pool) {
    int64_t cap = std::max<int64_t>(0, em.rec->Get(field::emCapacity));
    em.capacity = int32_t(std::min<int64_t>(cap, int64_t(em.pool->Capacity())));
    em.trail = em.pool->TrailLength;
  }
  return em;
}

// The most emissions running inside one another.
inline constexpr int32_t kMaxEmitDepth = 16;
