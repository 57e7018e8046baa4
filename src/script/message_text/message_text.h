#pragma once
#include <cstdint>

struct Engine;

// Opcode 167: types entry a1 (or the entry whose number variable a2 holds) of the scene's
// text into the window object's image, a few bytes per frame, with its "%" codes; the
// window's whole state is the 61-slot block at variable a3; a4 says which inputs move a
// choice (1 up and down, 2 left and right, 4 the mouse).
void CmdMessageText(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
