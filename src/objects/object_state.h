#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "objects/draw_table.h"
#include "objects/object_record.h"
#include "objects/object_routines.h"
#include "objects/tile_draw_types.h"

// The object table of the current scene and the update passes' state.
struct ObjectData {
  // N + 1 records, N = Counts.Total; the last one is scratch, never run by the update
  // passes. Empty before the first scene and after the scene is freed.
  std::vector<ObjectRecord> ObjectTable;
  ObjectCounts Counts;
  ScreenSettings Screen;
  // The number of the object whose kind routine runs.
  int32_t CurrentObject = 0;
  // The draw routine of every DrawType, filled once at game-system start (InitDrawTable).
  DrawTableArray DrawTable{};
  // The tile routine of every TileDrawType, filled once at game-system start
  // (InitMapDrawFnTable).
  TileDrawTableArray TileDrawTable{};

  // The dispatch tables, filled once at game-system start. An empty entry does nothing.
  std::array<ObjectRoutine, kKindCount> KindRoutineTable{};
  std::array<ObjectRoutine, kMotionTypeCount> MotionRoutineTable{};
  // What the script and particle layers hand down at game-system start.
  HandedDownRoutines HandedDown{};

  // The skip decision of the update passes: this frame neither waits nor presents, and
  // cameras, map layers and emitters draw nothing.
  int32_t FrameSkipFlag = 0;
  uint32_t PrevUpdateTime = 0;  // the update call before the last, in ms
  uint32_t UpdateTime = 0;      // the last update call with frame skipping on, in ms

  // N, the live objects (the scratch record not counted).
  int32_t Count() const {
    return ObjectTable.empty() ? 0 : static_cast<int32_t>(ObjectTable.size() - 1);
  }
  // Object `index` (0 to N, the scratch record included), or null when there is none.
  ObjectRecord* At(int32_t index) {
    return index >= 0 && size_t(index) < ObjectTable.size() ? &ObjectTable[size_t(index)] : nullptr;
  }
  const ObjectRecord* At(int32_t index) const {
    return index >= 0 && size_t(index) < ObjectTable.size() ? &ObjectTable[size_t(index)] : nullptr;
  }
};
