/*
 * Stores particles to and from their fixed byte form and manages the pools that hold them.
 * Allocation rebuilds all pools from the emitter records under the memory budget, freeing drops
 * them, and both keep each emitter's pool word in step and count a change so running passes look
 * things up again.
 */
#include "particles/particle_pools.h"

#include "common/bytes.h"
#include "engine.h"

Particle Particle::Read(const uint8_t* b) {
  Particle p;
  p.life = LoadI32(b + kLifeOffset);
  p.x = LoadF32(b + kXOffset);
  p.y = LoadF32(b + kYOffset);
  p.steerX = LoadI32(b + kSteerXOffset);
  p.steerY = LoadI32(b + kSteerYOffset);
  p.vx = LoadF32(b + kVxOffset);
  p.vy = LoadF32(b + kVyOffset);
  p.angle = LoadF32(b + kAngleOffset);
  p.speed = LoadF32(b + kSpeedOffset);
  return p;
}

// Goes field by field because the stored form has a trail word that the struct lacks; `b` must
// have room for all 40 bytes.
void Particle::Write(uint8_t* b) const {
  StoreI32(b + kLifeOffset, life);
  StoreF32(b + kXOffset, x);
  StoreF32(b + kYOffset, y);
  StoreI32(b + kSteerXOffset, steerX);
  StoreI32(b + kSteerYOffset, steerY);
  StoreF32(b + kVxOffset, vx);
  StoreF32(b + kVyOffset, vy);
  StoreF32(b + kAngleOffset, angle);
  StoreF32(b + kSpeedOffset, speed);
  StoreU32(b + kTrailOffset, 0);
}

namespace {

constexpr RecordField<int32_t> kPoolWord{0x004};
constexpr RecordField<int32_t> kCapacity{0x008};
constexpr RecordField<int32_t> kTrailLength{0x00C};

bool IsEmitter(const ObjectRecord& r) {
  return r.Kind() == kKindEmitter || r.Kind() == kKindPausedEmitter;
}

}  // namespace

bool AllocParticleArrays(Engine& e) {
  ObjectData& d = e.objects;
  std::vector<ParticlePool>& pools = e.particles.Pools;
  BudgetLease& held = e.particles.Held;
  ++e.particles.Changes;
  pools.clear();
  held = BudgetLease(e.budget);
  bool fits = held.Take(uint64_t(d.Count()) * sizeof(ParticlePool));
  // If even the pool list does not fit, it stays empty, but the loop still runs to clear old
  // handles from the emitters.
  if (fits) pools.resize(size_t(d.Count()));
  for (int32_t i = 0; i < d.Count(); ++i) {
    ObjectRecord& r = d.ObjectTable[size_t(i)];
    if (!IsEmitter(r)) continue;
    int64_t capacity = r.Get(kCapacity);
    int64_t trail = r.Get(kTrailLength);
    r.Set(kPoolWord, 0);
    // Checking the capacity first keeps the 64-bit product from overflowing. At 2^20 particles a
    // trail length of 15 just fits and 16 is refused. Emitters refused for their own numbers do
    // not make the result false.
    if (!fits || capacity < 0 || trail < 0 || capacity > kMaxPoolParticles ||
        capacity * (trail + 1) > kMaxPoolTrailPoints)
      continue;
    if (!held.Take(uint64_t(capacity) * sizeof(Particle) +
                   uint64_t(capacity * (trail + 1)) * sizeof(TrailPoint))) {
      // After one refusal by the budget, all later emitters go without a pool too, even small
      // ones.
      fits = false;
      continue;
    }
    ParticlePool& pool = pools[size_t(i)];
    pool.TrailLength = int32_t(trail);
    pool.Particles.assign(size_t(capacity), Particle{});
    pool.Trails.assign(size_t(capacity * (trail + 1)), TrailPoint{});
    // Adding 1 keeps 0 free to mean no pool, even for object 0.
    r.Set(kPoolWord, i + 1);
  }
  return fits;
}

void FreeParticleArrays(Engine& e) {
  for (int32_t i = 0; i < e.objects.Count(); ++i) {
    ObjectRecord& r = e.objects.ObjectTable[size_t(i)];
    if (IsEmitter(r)) r.Set(kPoolWord, 0);
  }
  e.particles.Pools.clear();
  e.particles.Held.Release();
  ++e.particles.Changes;
}

// The pointer holds only until the pools are next rebuilt or freed.
ParticlePool* PoolOf(Engine& e, int32_t index) {
  std::vector<ParticlePool>& pools = e.particles.Pools;
  if (index < 0 || size_t(index) >= pools.size()) return nullptr;
  return &pools[size_t(index)];
}
