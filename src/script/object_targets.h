#pragma once
#include <algorithm>
#include <cstdint>

#include "engine.h"

// How the object-control commands name their targets. Object numbers and ranges come from
// scripts: a single object outside the table names nothing, and a range is cut to the table
// (0 to N, the scratch record included).

// Sprites, cameras and map layers share the script-driven fields (script counter, flags,
// motion type).
inline bool IsScriptedKind(int32_t kind) {
  return kind == kKindSprite || (kind >= kKindCamera && kind <= kKindCameraByBottom);
}

// An object argument where 0 stands for the running object.
inline int32_t RunningOr(int32_t object, int32_t target) { return target == 0 ? object : target; }

// Objects first..last, both included, cut to the table; empty when first > last.
struct ObjectRange {
  int32_t first = 1;
  int32_t last = 0;
  bool Empty() const { return first > last; }
};
inline ObjectRange ClampRange(const Engine& e, int32_t a1, int32_t a2) {
  if (e.objects.ObjectTable.empty()) return {};
  int32_t top = static_cast<int32_t>(e.objects.ObjectTable.size() - 1);
  return {std::max(a1, 0), std::min(a2, top)};
}

// The slot after `slot`, for commands that read consecutive slots; past the largest number
// it names no slot (reads 0).
inline int32_t NextSlot(int32_t slot, int32_t step = 1) {
  int64_t next = int64_t(slot) + step;
  return next > INT32_MAX ? -1 : int32_t(next);
}
