#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/memory_budget.h"
#include "particles/particle_pools.h"

struct Engine;
struct ParticleDrawer;

// A particle motion style: moves particle `slot` of emitter `emitter`.
using ParticleMotionRoutine = void (*)(Engine& e, int32_t emitter, int32_t slot);
// A particle draw style: draws particle `slot` of the drawer's owner with the drawer's settings
// (particle_draw.h).
using ParticleDrawRoutine = void (*)(const ParticleDrawer& d, int32_t slot);

inline constexpr size_t kParticleMotionStyles = 13;  // ParticleMotionStyle 0-12
inline constexpr size_t kParticleDrawStyles = 30;    // ParticleDrawStyle 0-29

// Emitters' particle pools, kept beside the object records: pool k belongs to object k (an
// empty pool for every object that is no emitter), and the style tables.
struct ParticleData {
  std::vector<ParticlePool> Pools;
  BudgetLease Held;  // what the pools take of the memory budget
  std::array<ParticleMotionRoutine, kParticleMotionStyles> ParticleMotionTable{};
  std::array<ParticleDrawRoutine, kParticleDrawStyles> ParticleDrawTable{};
  // Emissions nested inside one another (chains fire emitters from inside an emission or a
  // particle pass); bounded so a cycle of chains cannot recurse without end.
  int32_t EmitDepth = 0;
  // Counts what can change emitters or pools while a pass runs: every emission, pool rebuild,
  // particle script and sprite particle drawn. A pass keeps what it looked up while it stands.
  uint32_t Changes = 0;
};
