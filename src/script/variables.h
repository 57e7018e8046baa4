#pragma once
#include <cstdint>
#include <string_view>

#include "engine.h"
#include "script/script_numbers.h"

// The script-visible data model: 680 numbered variables, each a getter, a setter and a name.
// Every command reads and writes variables only through these calls; a slot outside 0-679
// or an object outside the scene's table reads 0 and ignores writes.

void InitVarGetterTable(Engine& e);
void InitVarSetterTable(Engine& e);

// The same on a record the caller already holds.
inline double GetVarOn(Engine& e, const ObjectRecord* record, int32_t slot) {
  if (!record || static_cast<uint32_t>(slot) >= uint32_t(kVariableSlots)) return 0.0;
  VarGetter g = e.script.VarGetterTable[size_t(slot)];
  return g ? g(e, *record) : 0.0;
}
inline void SetVarOn(Engine& e, ObjectRecord* record, int32_t slot, double value) {
  if (!record || static_cast<uint32_t>(slot) >= uint32_t(kVariableSlots)) return;
  if (VarSetter s = e.script.VarSetterTable[size_t(slot)]) s(e, *record, NarrowToFloat(value));
}

// Value of `slot` on object `object`.
double GetVar(Engine& e, int32_t object, int32_t slot);
// Narrows `value` to a 32-bit float and stores it into `slot` of object `object`.
void SetVar(Engine& e, int32_t object, int32_t slot, double value);

// The eight-byte name of a slot (NUL-terminated, zero-filled); slot 0 and slots outside the
// table give eight zero bytes, empty slots "---".
const char* VarName(int32_t slot);
// The slot of a variable name, -1 when no variable has it.
int32_t FindVariable(std::string_view name);
