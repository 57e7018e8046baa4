#pragma once
#include <cstdint>

#include "engine.h"

// Where objects are and who their parents are, as the motion, direction and parent commands
// see them.

// The centre of an object: its centre offset plus its current position.
inline double CentreX(const ObjectRecord& o) {
  return double(o.Get(field::CentOffX)) + o.Get(field::cXnpos);
}
inline double CentreY(const ObjectRecord& o) {
  return double(o.Get(field::CentOffY)) + o.Get(field::cYnpos);
}

// The parent of object `object`: the object `cParent` numbers away (itself when `cParent` is
// 0). Null when the sum falls outside the table, or when the object itself does not exist:
// a broken parent link names no object at all.
inline ObjectRecord* ParentOf(Engine& e, int32_t object) {
  const ObjectRecord* r = e.objects.At(object);
  if (!r) return nullptr;
  int64_t p = int64_t(object) + r->Get(field::cParent);
  if (p < 0 || p > INT32_MAX) return nullptr;
  return e.objects.At(static_cast<int32_t>(p));
}

// Stores a double into a float field, narrowed once.
inline void SetF(ObjectRecord& o, RecordField<float> f, double v) {
  o.Set(f, static_cast<float>(v));
}
// Adds to a float field in double precision.
inline void AddF(ObjectRecord& o, RecordField<float> f, double v) {
  o.Set(f, static_cast<float>(double(o.Get(f)) + v));
}
