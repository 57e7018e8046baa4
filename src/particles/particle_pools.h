#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Engine;

// One particle of an emitter's pool. Its 40 stored bytes (little-endian, the unit of the
// particle blocks of save files):
//    0 i32 life (0 free, 1 or more alive, negative while dying)
//    4 f32 x          8 f32 y
//   12 i32 steerX    16 i32 steerY
//   20 f32 vx        24 f32 vy
//   28 f32 angle     32 f32 speed
//   36 the trail word: it addressed the trail in memory and means nothing stored; the trail
//      itself lives in the pool, never behind a word of the record.
struct Particle {
  static constexpr size_t kSize = 40;
  static constexpr size_t kLifeOffset = 0;
  static constexpr size_t kXOffset = 4;
  static constexpr size_t kYOffset = 8;
  static constexpr size_t kSteerXOffset = 12;
  static constexpr size_t kSteerYOffset = 16;
  static constexpr size_t kVxOffset = 20;
  static constexpr size_t kVyOffset = 24;
  static constexpr size_t kAngleOffset = 28;
  static constexpr size_t kSpeedOffset = 32;
  static constexpr size_t kTrailOffset = 36;

  int32_t life = 0;
  float x = 0, y = 0;
  int32_t steerX = 0, steerY = 0;
  float vx = 0, vy = 0;
  float angle = 0, speed = 0;

  static Particle Read(const uint8_t* b);
  void Write(uint8_t* b) const;  // the trail word is written as 0
  bool operator==(const Particle&) const = default;
};
static_assert(Particle::kLifeOffset == 0 && Particle::kXOffset == 4 && Particle::kYOffset == 8);
static_assert(Particle::kSteerXOffset == 12 && Particle::kSteerYOffset == 16);
static_assert(Particle::kVxOffset == 20 && Particle::kVyOffset == 24);
static_assert(Particle::kAngleOffset == 28 && Particle::kSpeedOffset == 32);
static_assert(Particle::kTrailOffset + 4 == Particle::kSize);

// One point of a particle's trail.
struct TrailPoint {
  float x = 0, y = 0;
  bool operator==(const TrailPoint&) const = default;
};

// An emitter's particles and their trails: every particle owns `TrailLength` + 1 points,
// point 0 the newest.
struct ParticlePool {
  std::vector<Particle> Particles;
  std::vector<TrailPoint> Trails;
  int32_t TrailLength = 0;

  size_t Capacity() const { return Particles.size(); }
  // The trail points of particle k (TrailLength + 1 of them); null outside the pool.
  TrailPoint* Trail(size_t k) {
    return k < Particles.size() ? Trails.data() + k * size_t(TrailLength + 1) : nullptr;
  }
};

// The largest pool made, in particles and in trail points: a bound on what a damaged
// emitter record can make the scene allocate. An emitter asking for more gets no pool.
inline constexpr int64_t kMaxPoolParticles = int64_t(1) << 20;
inline constexpr int64_t kMaxPoolTrailPoints = int64_t(1) << 24;

// Makes a pool for every emitter of the object table (kinds 15 and 16, objects 0 to N - 1):
// `emCapacity` free particles, each with a trail of `emTrailLength` + 1 points. The record's
// pool word holds a handle (the object number + 1) while the pool exists, never an address.
// The pools count against the memory budget; an emitter whose pool does not fit gets none,
// and the result is false.
bool AllocParticleArrays(Engine& e);
// Lets every pool go.
void FreeParticleArrays(Engine& e);
// The pool of object `index` (empty for objects that are no emitters), or null outside the
// table.
ParticlePool* PoolOf(Engine& e, int32_t index);
