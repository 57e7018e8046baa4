#pragma once
#include <cstdint>
#include <vector>

#include "particles/particle_pools.h"

// Emitters' particle pools, kept beside the object records: pool k belongs to object k (an
// empty pool for every object that is no emitter).
struct ParticleData {
  std::vector<ParticlePool> Pools;
};
