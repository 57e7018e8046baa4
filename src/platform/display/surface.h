#pragma once
#include <cstdint>
#include <vector>

#include "platform/window/window.h"

namespace platform {

// The pixel layouts a surface can have: the display's two (16-bit 5-6-5 and 32-bit X8R8G8B8)
// and the alpha layouts textures may ask for.
enum class PixelFormat { Rgb565, Xrgb8888, Argb8888, Argb4444, Argb1555 };

struct PixelMasks {
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
  uint32_t alpha = 0;
  int bitsPerPixel = 0;
};

PixelMasks MasksOf(PixelFormat format);

// The pixel value of a colour with alpha (8 bits each) in a layout: each channel keeps its
// top bits (c >> 3 into five bits). Every texel and pixel written from a colour is packed
// here, so a key compared with them must be too.
uint32_t PackArgb(const PixelMasks& m, uint32_t argb);

// What a blit or fill reports, in the display's terms: done, refused (a rectangle that does not
// fit), or refused because a surface involved has lost its memory.
enum class BlitResult { Ok, Refused, Lost };

// A software surface: pixels in memory with a pitch, an optional source colour key, and a lost
// flag that a test (or the display, when the desktop takes it away) raises. Blits follow the
// rules of the display device the system was made for: a rectangle that does not fit its
// surface is refused whole, never half-written; copies within one surface behave like memmove.
class Surface {
 public:
  Surface(int width, int height, PixelFormat format);

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  PixelMasks Masks() const { return MasksOf(format_); }
  int BytesPerPixel() const { return bytesPerPixel_; }
  int Pitch() const { return pitch_; }

  // Direct pixel access; nullptr while the surface is lost.
  uint8_t* Lock(int& pitch);
  const uint8_t* Lock(int& pitch) const;
  void Unlock() const {}

  // Whether every pixel's alpha is full (a format without alpha: always), for the 3D layer,
  // which blends opaque textures with fewer steps. Found from the pixels at each call, never
  // kept: a caller may write through the memory of an earlier Lock at any time. (A texture
  // with a keyed or clear first row answers after that row.)
  bool Opaque() const;

  bool IsLost() const { return lost_; }
  void MarkLost() { lost_ = true; }
  // Gives the surface its memory back; the contents are undefined afterwards (kept here).
  void Restore() { lost_ = false; }

  void SetColorKey(uint32_t value) {
    hasKey_ = true;
    key_ = value;
  }
  void ClearColorKey() { hasKey_ = false; }
  bool HasColorKey() const { return hasKey_; }
  uint32_t ColorKey() const { return key_; }

  // Copies `src` (rectangle, right and bottom exclusive) to x, y, unscaled; with `keyed`, source
  // pixels equal to the source's colour key are skipped. Both surfaces must share a format.
  BlitResult BltFast(int x, int y, const Surface& src, const Rect& srcRect, bool keyed);
  // Nearest-neighbour stretch of `srcRect` onto `dstRect`, opaque. Destination pixels outside
  // `clip` (when given) or the surface are left alone; without a clip, a destination that does
  // not fit the surface is refused.
  BlitResult BltStretch(const Rect& dstRect, const Surface& src, const Rect& srcRect,
                        const Rect* clip = nullptr);
  // Fills the rectangle with a raw pixel value.
  BlitResult Fill(const Rect& rect, uint32_t value);

  // Raw pixel access (what a lock would read or write), x and y inside the surface.
  uint32_t RawPixel(int x, int y) const;
  void SetRawPixel(int x, int y, uint32_t value);

  // The device-context stand-in: colours as 0x00BBGGRR, converted as the desktop would.
  uint32_t GetPixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t colorref);
  // The pixel value of a 0x00BBGGRR colour in this surface's format (alpha full).
  uint32_t PixelFromColor(uint32_t colorref) const;
  // The pixel value of a colour with alpha (8 bits each).
  uint32_t PixelFromArgb(uint32_t argb) const;

 private:
  bool Fits(const Rect& r) const;
  int width_;
  int height_;
  PixelFormat format_;
  int bytesPerPixel_;
  int pitch_;
  bool lost_ = false;
  bool hasKey_ = false;
  uint32_t key_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace platform
