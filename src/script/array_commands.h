#pragma once
#include <cstdint>

struct Engine;

// Commands that store and fetch floats in array objects (kind 4, 256 floats each). An array
// longer than one object continues in the objects after its first: element n of the array
// at object A is element n mod 256 of object A + n / 256. `cRetVal` is 1 when the element
// was reached, else 0 and nothing else changes: a negative element or first object, an
// object at or past the scene's object count, or one that is not an array.

// Element a2 of the array at a1 = slot a3, else a4 in hundredths.
void CmdArraySet(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// As CmdArraySet with the element number in slot a2.
void CmdArraySetVarIndex(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Slot a1 = element (slot a3, else a4) of the array at a2.
void CmdArrayGet(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
