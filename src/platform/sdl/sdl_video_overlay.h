#pragma once
#include <SDL.h>

#include <vector>

#include "platform/media/video_windows.h"

namespace platform::sdl {

// The video windows as the renderer shows them: each shown window's picture goes into a
// texture of its own, copied over the game picture just before the frame is presented, at the
// window's place in the client area and at the film's own size.
class SdlVideoOverlay {
 public:
  ~SdlVideoOverlay() { Release(); }
  void Compose(SDL_Renderer* renderer, VideoWindows* windows);
  // Drops the textures (the renderer is going, or went with its window).
  void Release(bool rendererAlive = true);

 private:
  struct Slot {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };
  std::vector<Slot> slots_;
};

}  // namespace platform::sdl
