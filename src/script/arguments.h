#pragma once
#include <cstdint>

#include "common/numeric.h"
#include "engine.h"
#include "script/variables.h"

// The argument conventions every command handler shares. "Running object" is the object
// whose script runs; its line counter, `cRetVal` and variables are the run's state. Every
// object number is checked: a number outside the scene's table names no object.

// Slot aX, else aY in hundredths: the value of slot `slot` of the running object, or the
// literal scaled by 0.01 when the slot argument is 0.
inline double ValueOperand(Engine& e, int32_t object, int32_t slot, int32_t literal) {
  return slot != 0 ? GetVar(e, object, slot) : literal * 0.01;
}

// Slot aX, else aY: the slot's value truncated toward zero, or the literal as it stands.
inline int32_t IntOperand(Engine& e, int32_t object, int32_t slot, int32_t literal) {
  return slot != 0 ? TruncToInt(GetVar(e, object, slot)) : literal;
}

// A slot's value on the running object, truncated.
inline int32_t SlotInt(Engine& e, int32_t object, int32_t slot) {
  return TruncToInt(GetVar(e, object, slot));
}

// Jump target L: the run continues with line L (the interpreter adds 1 after the command).
// L - 1 saturates instead of overflowing; a counter below 0 ends the run.
inline void JumpTo(Engine& e, int32_t object, int32_t line) {
  if (ObjectRecord* r = e.objects.At(object))
    r->Set(field::LineCounter, line == INT32_MIN ? INT32_MIN : line - 1);
}
// An optional target: 0 means no jump.
inline void JumpIfGiven(Engine& e, int32_t object, int32_t line) {
  if (line != 0) JumpTo(e, object, line);
}
// Ends the run (line counter 50).
inline void EndRun(Engine& e, int32_t object) {
  if (ObjectRecord* r = e.objects.At(object))
    r->Set(field::LineCounter, int32_t(field::kScriptLines));
}

// `cRetVal`, the running object's result register.
inline void SetRetVal(Engine& e, int32_t object, int32_t value) {
  if (ObjectRecord* r = e.objects.At(object)) r->Set(field::cRetVal, value);
}

// True when object n exists and is an event script.
inline bool IsEventObject(Engine& e, int32_t n) {
  const ObjectRecord* r = e.objects.At(n);
  return r && r->Kind() == kKindEvent;
}
