#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct Engine;

// The user variables of one object of the old scene.
struct CarryOverBlock {
  uint8_t Kept = 0;
  std::array<float, 12> F{};
  std::array<int32_t, 64> B{};
  std::array<int32_t, 64> I{};
  std::array<int32_t, 32> L{};
};

// The body of a float array (kind 4) in the kept state.
struct KeptArray {
  int32_t Index = 0;
  std::array<float, 256> Values{};
};

struct CarriedState {
  bool Taken = false;
  std::vector<CarryOverBlock> Blocks;  // one per object of the old table
  std::vector<KeptArray> Arrays;
};

// Snapshots what survives a scene change: the user variables of live objects that ask for
// it (cDataCp not 0, emitters excepted) and the bodies of kept float arrays. Nothing when no
// table exists yet.
void KeepObjectState(Engine& e);
// Writes the snapshot into the new table, object number by object number, then drops it.
void RestoreObjectState(Engine& e);
