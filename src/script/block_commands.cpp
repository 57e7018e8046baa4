#include "script/block_commands.h"

#include "engine.h"
#include "script/variables.h"

namespace {

using Args = int32_t;

// The slot of field k of the block at `base`, or -1 when it lies outside the variable
// tables (a base near the end, or one so large that base + k leaves the integers).
int32_t FieldSlot(int32_t base, int32_t k) {
  const int64_t slot = int64_t(base) + k;
  return slot >= 0 && slot < kVariableSlots ? int32_t(slot) : -1;
}

// Field k of the running object's block = a plain integer.
void SetField(Engine& e, int32_t object, int32_t base, int32_t k, int32_t value) {
  const int32_t slot = FieldSlot(base, k);
  if (slot >= 0) SetVar(e, object, slot, double(value));
}

// Slot `target` of the running object = field k of the block of object `source` (the
// running object when `source` is 0 or less). Nothing is copied when the source object or
// the field does not exist.
void CopyField(Engine& e, int32_t object, int32_t target, int32_t source, int32_t base, int32_t k) {
  const int32_t from = source > 0 ? source : object;
  const ObjectRecord* record = e.objects.At(from);
  const int32_t slot = FieldSlot(base, k);
  if (!record || slot < 0) return;
  SetVar(e, object, target, GetVarOn(e, record, slot));
}

// Fields k1, k2, k3 of the running object's block = a2, a3, a4, in this order.
void SetFields(Engine& e, int32_t object, int32_t base, int32_t k1, int32_t k2, int32_t k3,
               int32_t a2, int32_t a3, int32_t a4) {
  SetField(e, object, base, k1, a2);
  SetField(e, object, base, k2, a3);
  SetField(e, object, base, k3, a4);
}

}  // namespace

void CmdSetVarBlock6(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetField(e, object, a1, 6, a2);
  SetField(e, object, a1, 7, a3 != 0 ? a3 : 24);
  SetField(e, object, a1, 8, a4 & 1);
  SetField(e, object, a1, 9, (a4 >> 1) & 1);
  SetField(e, object, a1, 10, (a4 >> 2) & 1);
}

void CmdSetVarBlock11(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetFields(e, object, a1, 11, 12, 13, a2, a3, a4);
}

void CmdSetVarBlock14(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetFields(e, object, a1, 14, 15, 16, a2, a3, a4);
}

void CmdSetVarTriple4(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetFields(e, object, a1, 4, 5, 22, a2, a3, a4);
}

void CmdSetVarTriple14(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetFields(e, object, a1, 14, 15, 17, a2, a3, a4);
}

void CmdSetVarTriple18(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetFields(e, object, a1, 18, 29, 60, a2, a3, a4);
}

void CmdSetVarTriple23(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetFields(e, object, a1, 23, 24, 25, a2, a3, a4);
}

void CmdGetOtherVarPair20(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  CopyField(e, object, a1, a3, a4, 20);
  CopyField(e, object, a2, a3, a4, 21);
}

void CmdGetOtherVar26(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  CopyField(e, object, a1, a2, a3, 26);
}

void CmdGetOtherVarPair27(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  CopyField(e, object, a1, a3, a4, 27);
  CopyField(e, object, a2, a3, a4, 28);
}
