#pragma once
#include <cstdint>

struct Engine;

// Commands that fill or read fields of a control block: a run of consecutive variable slots
// starting at a base slot, field k being slot base + k (the message and text-window commands
// read the same positions). Writes store plain integers through the running object's
// setters; a field that falls outside the variable tables is dropped.

// Font, base size (24 for 0) and the bold, italic and underline bits of a4: fields 6-10.
void CmdSetVarBlock6(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Red, green, blue: fields 11-13.
void CmdSetVarBlock11(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Large size, small size, wait: fields 14-16.
void CmdSetVarBlock14(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Speed, line gap, background: fields 4, 5 and 22.
void CmdSetVarTriple4(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Large size, small size, style: fields 14, 15 and 17.
void CmdSetVarTriple14(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Scroll step, overflow, step delay: fields 18, 29 and 60.
void CmdSetVarTriple18(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Shadow red, green, blue: fields 23-25.
void CmdSetVarTriple23(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Reads of another object's block (the running object's when the object argument is 0 or
// less) into slots of the running object: the pen position (fields 20, 21), the choice
// (field 26) and the choice position (fields 27, 28).
void CmdGetOtherVarPair20(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdGetOtherVar26(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdGetOtherVarPair27(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
