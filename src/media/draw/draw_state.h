#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/memory_budget.h"
#include "media/draw/font_state.h"
#include "platform/display/surface.h"
#include "platform/window/window.h"

namespace moDraw {

inline constexpr int kImageSlots = 1024;
inline constexpr int kInternalSlots = 4;
inline constexpr int kMaxImageName = 30;

// Surface kinds an image object can be made with.
enum SurfaceKind : int32_t { kSystemMemory = 1, kDriverPlaced = 2, kTexture = 3 };

// One slot of the image table. An empty name marks a free slot; "*" a created one.
struct ImageObject {
  std::unique_ptr<platform::Surface> surface;
  std::string name;  // CP932 bytes, at most 30
  int32_t source = 0;
  int32_t kind = kDriverPlaced;
  int32_t key = 0;  // 0x00BBGGRR, or -1: the picture's top-left pixel
  uint16_t width = 0;
  uint16_t height = 0;
  BudgetLease held;  // the surface's memory, taken from the engine's budget
};

// The left, top, right and bottom edges of a rectangle; right and bottom exclusive.
using ClipRectangle = platform::Rect;

// The texture rules of the 3D device: the 3D layer fills these when it starts.
struct TextureSettings {
  int32_t TextureCaps = 0;   // bit 2: rasterized in hardware
  int32_t TextureShape = 0;  // bit 1: sides powers of two; bit 2: square
  int32_t TextureMinWidth = 1;
  int32_t TextureMinHeight = 1;
  int32_t TextureMaxWidth = 4096;
  int32_t TextureMaxHeight = 4096;
  int32_t TextureManageAllowed = 0;
  // The chosen alpha texture format; absent: textures keep the display's format.
  bool HasTextureFormat = false;
  platform::PixelFormat TextureFormat = platform::PixelFormat::Argb8888;
};

// The moving state of an object drawn by the raster effects (kept in the object's record).
struct RasterWords {
  int32_t sign = 1;
  float phase = 0;
  float tileScrollX = 0;
  float tileScrollY = 0;
};

// The display layer's state.
struct State {
  // Colour depth asked for in full screen, and the depths tried when it fails (0 none).
  int32_t ColorDepth = 16;
  int32_t FallbackDepth1 = 0;
  int32_t FallbackDepth2 = 0;

  bool DirectDraw = false;  // the display device is taken
  bool PrimaryExists = false;
  bool WindowClipper = false;
  bool ModeSet = false;
  bool Started = false;  // the display stands (message boxes switch it to the desktop first)
  std::unique_ptr<platform::Surface> BackBuffer;
  // The drawing target: the back buffer, or for one draw another image object's surface.
  platform::Surface* BackSurface = nullptr;
  int32_t BackSurfaceWidth = 0;
  int32_t BackSurfaceHeight = 0;
  int32_t Hardware3DFound = 0;
  int32_t StretchSupported = 0;
  ClipRectangle ClipRect;
  platform::Rect PresentSrcRect;
  // The screen rectangle of the scene settings, which SetScreenClip keeps blits inside of
  // (the whole back buffer until the scene says otherwise).
  platform::Rect ScreenLimit{0, 0, 1 << 30, 1 << 30};

  // Pixel-format values of the back buffer.
  uint32_t RedMax = 0, GreenMax = 0, BlueMax = 0;
  uint16_t RedShift = 0, GreenShift = 0, BlueShift = 0;
  uint16_t Red5Shift = 0, Green5Shift = 0, Blue5Shift = 0;
  uint32_t HalfPixelMask = 0;
  uint32_t HalfPixelMask2 = 0;
  uint32_t WhitePixel = 0;
  std::array<int32_t, 450> RotationSineTable{};

  // Image objects.
  std::array<ImageObject, kImageSlots> ImageObjectTable;
  std::array<int32_t, kImageSlots> PictureWidth{};
  std::array<int32_t, kImageSlots> PictureHeight{};
  int32_t LoadKeyColor = 0;
  int32_t UseTextureFormat = 0;
  TextureSettings Texture;
  int32_t WorkImage = 0;  // the square scratch image of the effect draw types (0: none yet)
  int32_t WorkImageSide = 0;

  // Presentation and frame pacing.
  int32_t Presents = 0;
  uint32_t LastPresentTime = 0;
  // The 60 Hz blank clock that stands in for the screen's own blanks on a screen that is not
  // about 60 Hz: its ticks fall at every 50/3 ms from the origin, taken at its first wait.
  bool BlankClockStarted = false;
  uint32_t BlankClockOrigin = 0;

  // The back buffer as the software primitives see it between their lock and the unlock:
  // the first pixel, the pitch and the usable width in pixels of the locked width, and the
  // height. No pixels: not locked.
  uint8_t* LockedPixels = nullptr;
  int32_t LockedPitch = 0;
  int32_t LockedWidth = 0;
  int32_t LockedHeight = 0;
  // Locks taken inside a held one (a shape a particle script draws while its emitter holds the
  // lock) share it: the surface and pixel width it was taken for, and how many are open.
  const platform::Surface* LockedSurface = nullptr;
  int32_t LockedPixelBytes = 0;
  int32_t LockDepth = 0;

  // Fonts: the installed-face list, the font in use, and the last text colours.
  FontState Fonts;
};

}  // namespace moDraw
