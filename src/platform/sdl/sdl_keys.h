#pragma once
#include <SDL.h>

namespace platform::sdl {

// Windows virtual-key code of an SDL scancode (0 when the key has none).
int VirtualKeyOf(SDL_Scancode scancode);
// Whether a virtual key is held, from SDL's keyboard and mouse state.
bool IsVirtualKeyDown(int virtualKey);

}  // namespace platform::sdl
