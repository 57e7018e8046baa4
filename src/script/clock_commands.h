#pragma once
#include <cstdint>

struct Engine;

// The local date and time, and entries of the fixed-resolution sine tables.

// Slots a1 to a1 + 7 of the running object = year, month (1-12), day of the month, hour,
// minute, second, milliseconds, day of the week (0 Sunday). Slots past the variable tables
// are dropped.
void CmdGetLocalTime(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Slot a1 = the sine (or cosine) of the angle slot a2, else a3, taken in the 256-step or the
// 4096-step table whatever the configured angle resolution. The angle is masked to one turn
// first, so -1 is the last step.
void CmdSin256(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdCos256(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSin4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdCos4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
