#pragma once
#include <SDL.h>

#include <memory>

#include "platform/display.h"
#include "platform/sdl/sdl_video_overlay.h"
#include "platform/sdl/sdl_window.h"

namespace platform::sdl {

// The display over an SDL renderer on the main window. The back buffer goes into a streaming
// texture that the renderer scales into the window, or into the whole screen in full screen
// (the desktop's own mode: display modes are emulated, any mode up to the desktop size is
// "set" and shown scaled). Vertical sync comes from the renderer.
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
  BlitResult Present(const Surface& back, const Rect& src, const Rect& dest) override;
  bool PrimaryLost() override { return false; }
  void RestorePrimary() override {}
  void Close() override;

 private:
  bool EnsureTexture(const Surface& back);

  SdlWindow& window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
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
