/*
 * Shows the game's back buffer in a window through an SDL renderer, scaling an emulated display
 * mode onto the real one. Open makes the renderer and notes what it can do, SetMode gives it a
 * logical size, and each Present uploads part of the back buffer to a streaming texture, draws it
 * with the videos on top and flips. The texture is made on first use and remade when the back
 * buffer's size or format changes. 16-bit pixels are either uploaded as they are or widened here,
 * depending on what Open found.
 */
#include "platform/sdl/sdl_display.h"

#include <vector>

namespace platform::sdl {

SdlDisplay::~SdlDisplay() { Close(); }

bool SdlDisplay::Open(bool fullScreen) {
  if (renderer_) return true;
  SDL_Window* w = window_.Handle();
  if (!w) return false;
  fullScreen_ = fullScreen;
  // With no flags SDL picks a renderer itself, preferring an accelerated one; the software
  // renderer is asked for by name only if that fails.
  renderer_ = SDL_CreateRenderer(w, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  // SDL reads this hint when a texture is created, so it has to be set before EnsureTexture first
  // runs.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  syncOn_ = false;
  SDL_RendererInfo info{};
  native565_ = false;
  softwareRenderer_ = false;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    softwareRenderer_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    for (Uint32 i = 0; i < info.num_texture_formats && (info.flags & SDL_RENDERER_ACCELERATED); ++i)
      native565_ = native565_ || info.texture_formats[i] == SDL_PIXELFORMAT_RGB565;
  }
  return true;
}

bool SdlDisplay::SetMode(const DisplayMode& m) {
  if (!renderer_) return false;
  if (m.bitsPerPixel != 16 && m.bitsPerPixel != 24 && m.bitsPerPixel != 32) return false;
  if (m.refresh != 0 && m.refresh != 60) return false;
  SDL_DisplayMode desktop;
  int index = SDL_GetWindowDisplayIndex(window_.Handle());
  // A mode larger than the desktop is refused, e.g. 1600 x 1200 on a 1920 x 1080 screen, because
  // of its height. If the desktop's size can't be read, the size check is skipped.
  if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &desktop) == 0 && desktop.w > 0 &&
      (m.width > desktop.w || m.height > desktop.h))
    return false;
  mode_ = m;
  // The screen keeps the desktop's mode; the renderer scales the emulated one onto it.
  SDL_RenderSetLogicalSize(renderer_, m.width, m.height);
  return true;
}

void SdlDisplay::RestoreMode() {
  if (renderer_) SDL_RenderSetLogicalSize(renderer_, 0, 0);
  mode_ = {};
}

// Gives 0 when the rate is unknown, either because the query fails or because SDL itself reports
// 0.
int SdlDisplay::RefreshRate() {
  SDL_Window* w = window_.Handle();
  const int index = w ? SDL_GetWindowDisplayIndex(w) : 0;
  SDL_DisplayMode current{};
  if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &current) != 0) return 0;
  return current.refresh_rate;
}

bool SdlDisplay::EnsureTexture(const Surface& back) {
  if (texture_ && textureWidth_ == back.Width() && textureHeight_ == back.Height() &&
      textureFormat_ == back.Format())
    return true;
  if (texture_) SDL_DestroyTexture(texture_);
  // The choice must match the test in Present: a 2-byte back buffer without native 565 support
  // gets a 32-bit texture, which only Widen565 fills.
  Uint32 format =
      back.BytesPerPixel() == 2 && native565_ ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, back.Width(),
                               back.Height());
  textureWidth_ = back.Width();
  textureHeight_ = back.Height();
  textureFormat_ = back.Format();
  // After a failure texture_ is null, so the next call tries again even though the size and format
  // are already recorded.
  return texture_ != nullptr;
}

BlitResult SdlDisplay::Present(const Surface& back, const Rect& src, const Rect& dest) {
  if (back.IsLost()) return BlitResult::Lost;
  // The renderer and texture went with the window, so the pointers are dropped without being
  // destroyed. This comes before anything that would use them.
  if (!window_.Exists()) {
    texture_ = nullptr;
    renderer_ = nullptr;
    videos_.Release(false);
    return BlitResult::Refused;
  }
  if (!renderer_ || !EnsureTexture(back)) return BlitResult::Refused;
  if (src.left < 0 || src.top < 0 || src.right > back.Width() || src.bottom > back.Height() ||
      src.right <= src.left || src.bottom <= src.top)
    return BlitResult::Refused;
  SDL_Rect s{src.left, src.top, src.right - src.left, src.bottom - src.top};
  SDL_Rect d{dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top};
  if (back.BytesPerPixel() == 2 && !native565_) {
    if (!Widen565(back, s, d)) return BlitResult::Refused;
  } else {
    int pitch = 0;
    const uint8_t* pixels = back.Lock(pitch);
    SDL_UpdateTexture(texture_, &s,
                      pixels + ptrdiff_t(src.top) * pitch + src.left * back.BytesPerPixel(), pitch);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, &s, &d);
  videos_.Compose(renderer_, videoWindows);
  // The renderer is switched only when the wish differs from its present state. A failed switch
  // leaves syncOn_ as it was, so a later present that still differs tries again. The wish lasts
  // for one present: without a new WaitForVerticalBlank the next one turns sync off.
  if (syncNext_ != syncOn_ && SDL_RenderSetVSync(renderer_, syncNext_ ? 1 : 0) == 0)
    syncOn_ = syncNext_;
  syncNext_ = false;
  SDL_RenderPresent(renderer_);
  return BlitResult::Ok;
}

// SDL's software renderer widens green whole when it scales a 565 copy, and with its table
// blit (green's bit groups apart) when the copy is unscaled, or when the scaled copy crosses
// the window's edge (it then scales into a 565 scratch surface first and blits that). Every
// other renderer has the texture converted on upload, by the table blit.
Rgb565Expansion SdlDisplay::ExpansionFor(const SDL_Rect& s, const SDL_Rect& d) const {
  if (!softwareRenderer_) return Rgb565Expansion::Split;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  // The logical size shows up here as a scale. At scale 2 a 640 x 480 copy covers 1280 x 960,
  // which differs from its source and so counts as scaled, even though s and d are equal.
  const bool scaled = sx != 1.0f || sy != 1.0f;
  const int w = scaled ? int(float(d.w) * sx) : d.w;
  const int h = scaled ? int(float(d.h) * sy) : d.h;
  if (w == s.w && h == s.h) return Rgb565Expansion::Split;
  SDL_Rect view{};
  SDL_RenderGetViewport(renderer_, &view);
  // SDL reports the viewport in logical units, so its origin is scaled along with the rectangle's
  // before the comparison with the output size in real pixels.
  const int x = int(float(view.x + d.x) * sx), y = int(float(view.y + d.y) * sy);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  if (x < 0 || y < 0 || x + w > outW || y + h > outH) return Rgb565Expansion::Split;
  return Rgb565Expansion::Whole;
}

bool SdlDisplay::Widen565(const Surface& back, const SDL_Rect& s, const SDL_Rect& d) {
  void* out = nullptr;
  int outPitch = 0;
  // Only the region s is locked and `out` points at its first pixel, so rows are written from 0
  // while they are read from s.y. The row steps use each side's own pitch, in bytes.
  if (SDL_LockTexture(texture_, &s, &out, &outPitch) != 0) return false;
  const Rgb565Expansion how = ExpansionFor(s, d);
  int pitch = 0;
  const uint8_t* pixels = back.Lock(pitch);
  for (int y = 0; y < s.h; ++y)
    ExpandRgb565Row(
        reinterpret_cast<const uint16_t*>(pixels + ptrdiff_t(s.y + y) * pitch) + s.x,
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + ptrdiff_t(y) * outPitch),
        size_t(s.w), how);
  SDL_UnlockTexture(texture_);
  return true;
}

void SdlDisplay::Close() {
  // A window that is gone took its renderer and textures with it.
  if (!window_.Exists()) {
    texture_ = nullptr;
    renderer_ = nullptr;
    videos_.Release(false);
    return;
  }
  // Order matters: the videos are released while the renderer still exists, and the texture goes
  // before the renderer, which would otherwise free it and leave texture_ dangling.
  videos_.Release();
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

}  // namespace platform::sdl
