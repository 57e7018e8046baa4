#include "platform/sdl/main_icon.h"

namespace platform::sdl {

SDL_Surface* MakeMainIcon() {
  constexpr int kSide = 32;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  auto* pixels = static_cast<uint32_t*>(s->pixels);
  int stride = s->pitch / 4;
  // A round blue disc with an orange ring and a white centre on a clear background.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      int dx = 2 * x - (kSide - 1), dy = 2 * y - (kSide - 1);
      int r2 = dx * dx + dy * dy;
      uint32_t c = 0;
      if (r2 < 30 * 30) c = 0xFF2850C8;
      if (r2 < 30 * 30 && r2 >= 22 * 22) c = 0xFFF09020;
      if (r2 < 8 * 8) c = 0xFFFFFFFF;
      pixels[y * stride + x] = c;
    }
  return s;
}

}  // namespace platform::sdl
