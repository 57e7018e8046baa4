#pragma once
#include <cstdint>

struct Engine;

// Commands that show a variable on the screen with the 8 x 8 system font while a game is
// being made, drawn into the frame being built at pixel (a2, a3). The value, the object and
// the variable's name, or the low 24 bits of the value.

// "%.2f" of slot a1 of the running object; presents the frame at once when a4 is not 0.
void CmdDebugPrintVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// "object)name=value" of slot a1 of the running object; presents when a4 is not 0.
void CmdShowObjectVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// "object)name=value" of slot a1 of object a4 (the running object for 0), read with the
// current object set to it. Never presents.
void CmdShowVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// "object)name=" and bits 23-0 of the truncated value of slot a1 of object a4 (0 is object
// 0), in three groups of eight. Never presents.
void CmdShowVarBits(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
