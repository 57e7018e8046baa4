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
  // Advances the state as `n` calls of Next would, in a number of steps that grows with the
  // bits of n: a draw that passes over lines it never shows still owes their numbers.
  void Skip(uint64_t n) {
    uint32_t mul = 1, add = 0;                       // the step composed so far: s -> mul s + add
    uint32_t stepMul = 214013u, stepAdd = 2531011u;  // 2^k steps
    for (; n; n >>= 1) {
      if (n & 1) {
        mul *= stepMul;
        add = add * stepMul + stepAdd;
      }
      stepAdd = stepAdd * stepMul + stepAdd;
      stepMul *= stepMul;
    }
    state_ = state_ * mul + add;
  }

 private:
  uint32_t state_ = 1;
  uint32_t seed_ = 1;
};
