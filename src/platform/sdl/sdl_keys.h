#pragma once
#include <SDL.h>

namespace platform::sdl {

// Windows virtual-key code of an SDL scancode (0 when the key has none).
int VirtualKeyOf(SDL_Scancode scancode);
// The keyboard record's key code of an SDL scancode: the PC keyboard's scan code, extended
// keys with 0x80 added (0 when the key has none).
int KeyCodeOf(SDL_Scancode scancode);
// Whether a virtual key is held, from SDL's keyboard and mouse state.
bool IsVirtualKeyDown(int virtualKey);

}  // namespace platform::sdl
