/*
 * Draws the current video pictures over the frame, giving the nth picture of each pass the nth
 * slot and rebuilding that slot's texture only when the size changes.
 */
#include "platform/sdl/sdl_video_overlay.h"

namespace platform::sdl {

void SdlVideoOverlay::Compose(SDL_Renderer* renderer, VideoWindows* windows) {
  if (!renderer || !windows) return;
  size_t used = 0;
  windows->Compose([&](const VideoPicture& v) {
    if (used == slots_.size()) slots_.emplace_back();
    Slot& s = slots_[used++];
    if (!s.texture || s.width != v.width || s.height != v.height) {
      if (s.texture) SDL_DestroyTexture(s.texture);
      s.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    v.width, v.height);
      s.width = v.width;
      s.height = v.height;
    }
    if (!s.texture) return;
    // The pitch is four bytes per pixel, as SDL stores RGB888 in 32 bits.
    SDL_UpdateTexture(s.texture, nullptr, v.pixels, v.width * 4);
    SDL_Rect at{v.x, v.y, v.width, v.height};
    SDL_RenderCopy(renderer, s.texture, nullptr, &at);
  });
}

void SdlVideoOverlay::Release(bool rendererAlive) {
  // Destroying a renderer frees its textures too, so afterwards the pointers may only be
  // forgotten.
  if (rendererAlive)
    for (Slot& s : slots_)
      if (s.texture) SDL_DestroyTexture(s.texture);
  slots_.clear();
}

}  // namespace platform::sdl
