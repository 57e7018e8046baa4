#pragma once
#include <SDL.h>

namespace platform::sdl {

// The program's own "MAIN" icon, drawn in code: a 32 x 32 picture the caller frees.
SDL_Surface* MakeMainIcon();

}  // namespace platform::sdl
