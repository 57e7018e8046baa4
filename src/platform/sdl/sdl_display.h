#pragma once
#include <SDL.h>

#include <memory>

#include "platform/display/display.h"
#include "platform/sdl/rgb565_expand.h"
#include "platform/sdl/sdl_video_overlay.h"
#include "platform/sdl/sdl_window.h"

namespace platform::sdl {

// The display over an SDL renderer on the main window. The back buffer goes into a streaming
// texture that the renderer scales into the window, or into the whole screen in full screen
// (the desktop's own mode: display modes are emulated, any mode up to the desktop size is
// "set" and shown scaled). Vertical sync comes from the renderer.
//
// A 16-bit back buffer goes to the renderer as it is where the renderer takes 565 textures
// natively (an accelerated one listing the format). Elsewhere SDL would convert the 565
// pixels at every present with a slow generic loop, so the display widens them itself into a
// 32-bit texture, to exactly the pixels SDL's conversion gave.
class SdlDisplay : public Display {
 public:
  explicit SdlDisplay(SdlWindow& window) : window_(window) {}
  ~SdlDisplay() override;

  bool Open(bool fullScreen) override;
  bool SetMode(const DisplayMode& mode) override;
  void RestoreMode() override;
  uint64_t FreeVideoMemory() override { return 256u << 20; }
  bool CanStretch() override { return true; }
  bool Has3D() override { return true; }
  // The renderer waits for the blank as it presents: the next present is made in sync.
  bool WaitForVerticalBlank() override {
    syncNext_ = true;
    return true;
  }
  // The rate of the screen the window is on: full screen keeps the desktop's mode too.
  int RefreshRate() override;
  BlitResult Present(const Surface& back, const Rect& src, const Rect& dest) override;
  bool PrimaryLost() override { return false; }
  void RestorePrimary() override {}
  void Close() override;

 private:
  bool EnsureTexture(const Surface& back);
  // Writes the back buffer's `s` into the 32-bit texture, widened as SDL would have widened
  // it for a copy of `s` to `d`.
  bool Widen565(const Surface& back, const SDL_Rect& s, const SDL_Rect& d);
  Rgb565Expansion ExpansionFor(const SDL_Rect& s, const SDL_Rect& d) const;

  SdlWindow& window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // Whether the renderer takes 565 pixels as they are, and whether it is SDL's software one.
  bool native565_ = false;
  bool softwareRenderer_ = false;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  PixelFormat textureFormat_ = PixelFormat::Xrgb8888;
  bool fullScreen_ = false;
  bool syncNext_ = false;
  bool syncOn_ = false;
  DisplayMode mode_;
  SdlVideoOverlay videos_;
};

}  // namespace platform::sdl
