/*
 * Carries object variables and float arrays from one scene's object table into the next.
 * KeepObjectState has to run while the old table still stands, RestoreObjectState once the new one
 * is filled; in between, the snapshot sits in the scene's Carried state. Old and new objects are
 * matched by index alone.
 */
#include "scene/carry_over.h"

#include "engine.h"

namespace {

// Asked of the old record when keeping and of the new one when restoring, so an object whose new
// state is 299 or less keeps its freshly loaded values.
bool CarriesVariables(const ObjectRecord& r) {
  int32_t kind = r.Kind();
  return r.State() > 299 && kind != kKindEmitter && kind != kKindPausedEmitter;
}

template <typename T, size_t N>
void CopyOut(const ObjectRecord& r, uint32_t offset, std::array<T, N>& to) {
  for (size_t k = 0; k < N; ++k) {
    if constexpr (std::is_same_v<T, float>)
      to[k] = r.Get(RecordField<float>{uint32_t(offset + 4 * k)});
    else
      to[k] = r.Get(RecordField<int32_t>{uint32_t(offset + 4 * k)});
  }
}

template <typename T, size_t N>
void CopyIn(ObjectRecord& r, uint32_t offset, const std::array<T, N>& from) {
  for (size_t k = 0; k < N; ++k) r.Set(RecordField<T>{uint32_t(offset + 4 * k)}, from[k]);
}

}  // namespace

void KeepObjectState(Engine& e) {
  CarriedState& c = e.scene.Carried;
  // Cleared before the empty-table return, so an older snapshot cannot reach a later scene.
  c = {};
  const ObjectData& d = e.objects;
  if (d.ObjectTable.empty()) return;
  int32_t n = d.Count();
  c.Taken = true;
  c.Blocks.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const ObjectRecord& r = d.ObjectTable[size_t(i)];
    CarryOverBlock& b = c.Blocks[size_t(i)];
    if (CarriesVariables(r) && r.Get(field::cDataCp) != 0) {
      CopyOut(r, field::kF0, b.F);
      CopyOut(r, field::kB0, b.B);
      CopyOut(r, field::kI0, b.I);
      CopyOut(r, field::kL0, b.L);
      b.Kept = 1;
    }
    if (r.Kind() == kKindFloatArray && r.State() == kStateKeptArray) {
      KeptArray& a = c.Arrays.emplace_back();
      a.Index = i;
      CopyOut(r, field::kArray0, a.Values);
    }
  }
}

void RestoreObjectState(Engine& e) {
  CarriedState& c = e.scene.Carried;
  if (!c.Taken) return;
  ObjectData& d = e.objects;
  int32_t n = d.Count();
  for (size_t j = 0; j < c.Blocks.size() && j < size_t(n); ++j) {
    ObjectRecord& r = d.ObjectTable[j];
    const CarryOverBlock& b = c.Blocks[j];
    if (!b.Kept || !CarriesVariables(r)) continue;
    CopyIn(r, field::kF0, b.F);
    CopyIn(r, field::kB0, b.B);
    CopyIn(r, field::kI0, b.I);
    CopyIn(r, field::kL0, b.L);
  }
  for (const KeptArray& a : c.Arrays) {
    // Only the kind is checked; the new array need not be in the kept state.
    if (a.Index < n && d.ObjectTable[size_t(a.Index)].Kind() == kKindFloatArray)
      CopyIn(d.ObjectTable[size_t(a.Index)], field::kArray0, a.Values);
  }
  c = {};
}
