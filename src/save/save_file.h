#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/object_record.h"
#include "particles/particle_pools.h"
#include "scene/map_file.h"

// A save file, also the temporary-state file (little-endian):
//      0  i32 scene number; 0 or less marks a file that holds only the global variables
//      4  100 x i32, g0-g99
//    404  ObjectCounts (24 bytes), its total N
//    428  N ObjectRecords (1032 bytes each), object 0 first; the scratch record is not stored
//    428 + 1032 N  ScreenSettings (20 bytes)
//    448 + 1032 N  blocks: for every emitter in object order "SP", i32 object number, i32
//                  particle count, that many 40-byte particles; then "SM" and, for every map
//                  of the scene in order, its 32-byte header and width x height cell bytes.
namespace save_layout {
inline constexpr size_t kSceneOffset = 0;
inline constexpr size_t kGlobalsOffset = 4;
inline constexpr size_t kGlobalCount = 100;
inline constexpr size_t kCountsOffset = 404;
inline constexpr size_t kRecordsOffset = 428;
// The end of the globals: the whole of a globals-only file.
inline constexpr size_t kGlobalsEnd = kCountsOffset;

inline constexpr uint64_t ScreenOffset(uint64_t records) {
  return kRecordsOffset + ObjectRecord::kSize * records;
}
inline constexpr uint64_t BlocksOffset(uint64_t records) {
  return ScreenOffset(records) + ScreenSettings::kSize;
}

// Block tags, and the size of a particle block's head (tag, object, count).
inline constexpr uint8_t kTagStart = 'S';
inline constexpr uint8_t kTagParticles = 'P';
inline constexpr uint8_t kTagMaps = 'M';
inline constexpr size_t kParticleHeadSize = 10;

static_assert(kGlobalsOffset == kSceneOffset + 4);
static_assert(kGlobalsOffset + 4 * kGlobalCount == kCountsOffset);
static_assert(kCountsOffset + ObjectCounts::kSize == kRecordsOffset);
static_assert(ScreenOffset(1) == 1460 && BlocksOffset(0) == 448);
static_assert(MapRecord::kHeaderSize == 32 && Particle::kSize == 40);
}  // namespace save_layout

// The part of a save file before its blocks: what the save-file commands read and patch.
struct SaveHead {
  int32_t Scene = -1;
  std::array<int32_t, save_layout::kGlobalCount> Globals{};
  // A scene save only (Scene > 0):
  ObjectCounts Counts;
  std::vector<ObjectRecord> Records;
  ScreenSettings Screen;
  std::vector<uint8_t> Blocks;  // everything after the screen settings, as stored

  bool HasScene() const { return Scene > 0; }
};

// Reads the head of a save file. False for a damaged file: shorter than the scene number and
// the globals, or a scene save whose object count is negative or whose records and screen
// settings the file does not hold whole. A file of global variables only ends after them;
// anything stored behind them is not read.
bool ParseSaveHead(const std::vector<uint8_t>& file, SaveHead& out);
// The file of a head: the scene number and the globals, then, with `sceneParts`, the counts
// (their total the number of records), the records, the screen settings and the blocks.
std::vector<uint8_t> SerializeSaveHead(const SaveHead& head, bool sceneParts);

// One block of the blocks that follow a scene save's screen settings.
struct SaveBlock {
  enum class Type { Particles, Maps };
  Type type = Type::Particles;
  int32_t Object = 0;               // particles: the emitter
  std::vector<Particle> Particles;  // particles: the stored pool
  std::vector<MapRecord> Maps;      // maps: one per map of the scene, as stored
};

// Reads the blocks: from each "S" on, "SP" starts a particle block and "SM" a map block of
// `sceneMaps` maps; any other byte or pair is passed over. False when a block is cut short,
// has a negative count, or stores a map without cells.
bool ParseSaveBlocks(const std::vector<uint8_t>& blocks, size_t sceneMaps,
                     std::vector<SaveBlock>& out);
