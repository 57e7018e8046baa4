#pragma once
#include <cstdint>

// The one random generator of the game: particles, commands and replays all draw from it,
// so a seeded run repeats exactly.
class Random {
 public:
  void Seed(uint32_t seed) {
    state_ = seed;
    seed_ = seed;
  }
  // The seed last given: the scene unload seeds the generator with it again.
  uint32_t LastSeed() const { return seed_; }
  // Bits 16 to 30 of the advanced state: 0..32767.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  uint32_t State() const { return state_; }

 private:
  uint32_t state_ = 1;
  uint32_t seed_ = 1;
};
