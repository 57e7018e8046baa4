/*
 * Holds pictures in memory in 16- and 32-bit formats and copies, stretches, fills and reads them.
 * Blits move raw pixel values, so both surfaces must have the same format; colours are converted
 * only in the pixel accessors, through the format's channel masks. Rectangles that reach outside a
 * surface are refused rather than clipped, except in a stretch given a clip rectangle. Blits and
 * fills report a lost surface before they check anything else.
 */
#include "platform/display/surface.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

PixelMasks MasksOf(PixelFormat format) {
  switch (format) {
    case PixelFormat::Rgb565:
      return {0xF800, 0x07E0, 0x001F, 0, 16};
    case PixelFormat::Xrgb8888:
      return {0x00FF0000, 0x0000FF00, 0x000000FF, 0, 32};
    case PixelFormat::Argb8888:
      return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 32};
    case PixelFormat::Argb4444:
      return {0x0F00, 0x00F0, 0x000F, 0xF000, 16};
    case PixelFormat::Argb1555:
      return {0x7C00, 0x03E0, 0x001F, 0x8000, 16};
  }
  return {};
}

namespace {

// The place of the lowest set bit: 0x07E0 gives 5. A zero mask gives 0 instead of looping for
// ever.
int ShiftOf(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Scales by truncation: in 5 bits, 255 gives 255 * 32 >> 8 = 31 and 128 gives 16. With an 8-bit
// mask the value is unchanged.
uint32_t Place(uint32_t c8, uint32_t mask) {
  if (!mask) return 0;
  int shift = ShiftOf(mask);
  uint32_t max = mask >> shift;
  return (((c8 * (max + 1)) >> 8) << shift) & mask;
}

// Widens to 8 bits with rounding, so a full channel becomes 255: in 5 bits, 16 gives (16 * 255 +
// 15) / 31 = 132.
uint32_t Expand(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int shift = ShiftOf(mask);
  uint32_t max = mask >> shift;
  uint32_t v = (pixel & mask) >> shift;
  return max ? (v * 255 + max / 2) / max : 0;
}

// Pitches are in bytes. Source and destination must not overlap; BltFast sees to that with its
// scratch copy. Pixels equal to the key leave the destination as it was.
template <typename Pixel>
void CopyRows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h,
              bool keyed, uint32_t key) {
  const Pixel k = static_cast<Pixel>(key);
  for (int row = 0; row < h; ++row) {
    auto* d = reinterpret_cast<Pixel*>(dst + ptrdiff_t(row) * dstPitch);
    auto* s = reinterpret_cast<const Pixel*>(src + ptrdiff_t(row) * srcPitch);
    if (!keyed) {
      std::memcpy(d, s, size_t(w) * sizeof(Pixel));
      continue;
    }
    // A select rather than a branch: the loop vectorizes.
    for (int i = 0; i < w; ++i) {
      Pixel p = s[i], q = d[i];
      d[i] = p == k ? q : p;
    }
  }
}

}  // namespace

// Negative sizes become 0, which gives an empty surface.
Surface::Surface(int width, int height, PixelFormat format)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), format_(format) {
  bytesPerPixel_ = MasksOf(format).bitsPerPixel / 8;
  // Rows are padded to a multiple of 4 bytes: three 16-bit pixels take 6 bytes and get 8.
  pitch_ = (width_ * bytesPerPixel_ + 3) & ~3;
  pixels_.assign(size_t(pitch_) * size_t(height_), 0);
}

uint8_t* Surface::Lock(int& pitch) {
  pitch = pitch_;
  return lost_ ? nullptr : pixels_.data();
}

const uint8_t* Surface::Lock(int& pitch) const {
  pitch = pitch_;
  return lost_ ? nullptr : pixels_.data();
}

// Empty and inverted rectangles do not fit either, so the callers can count on at least one pixel.
bool Surface::Fits(const Rect& r) const {
  return r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_ &&
         r.left < r.right && r.top < r.bottom;
}

BlitResult Surface::BltFast(int x, int y, const Surface& src, const Rect& s, bool keyed) {
  if (lost_ || src.lost_) return BlitResult::Lost;
  if (src.format_ != format_ || !src.Fits(s)) return BlitResult::Refused;
  int w = s.right - s.left, h = s.bottom - s.top;
  Rect d{x, y, x + w, y + h};
  if (int64_t(x) + w > width_ || int64_t(y) + h > height_ || !Fits(d)) return BlitResult::Refused;
  // Asking for a keyed copy has no effect unless the source has a key.
  keyed = keyed && src.hasKey_;
  const uint8_t* from =
      src.pixels_.data() + ptrdiff_t(s.top) * src.pitch_ + s.left * bytesPerPixel_;
  uint8_t* to = pixels_.data() + ptrdiff_t(y) * pitch_ + x * bytesPerPixel_;
  std::vector<uint8_t> scratch;
  int fromPitch = src.pitch_;
  if (&src == this) {
    // One surface: read the whole source before writing, as memmove would.
    size_t rowBytes = size_t(w) * bytesPerPixel_;
    scratch.resize(rowBytes * h);
    for (int row = 0; row < h; ++row)
      std::memcpy(scratch.data() + row * rowBytes, from + ptrdiff_t(row) * src.pitch_, rowBytes);
    from = scratch.data();
    fromPitch = int(rowBytes);
  }
  if (bytesPerPixel_ == 2)
    CopyRows<uint16_t>(to, pitch_, from, fromPitch, w, h, keyed, src.key_);
  else
    CopyRows<uint32_t>(to, pitch_, from, fromPitch, w, h, keyed, src.key_);
  return BlitResult::Ok;
}

// Takes the nearest source pixel without blending and ignores colour keys. With a clip, `d` may
// reach outside the surface and only the visible part is drawn; if nothing is visible the result
// is still Ok.
BlitResult Surface::BltStretch(const Rect& d, const Surface& src, const Rect& s, const Rect* clip) {
  if (lost_ || src.lost_) return BlitResult::Lost;
  if (src.format_ != format_ || !src.Fits(s)) return BlitResult::Refused;
  if (d.right <= d.left || d.bottom <= d.top) return BlitResult::Refused;
  if (!clip && !Fits(d)) return BlitResult::Refused;
  Rect c{0, 0, width_, height_};
  if (clip) {
    c.left = std::max(c.left, clip->left);
    c.top = std::max(c.top, clip->top);
    c.right = std::min(c.right, clip->right);
    c.bottom = std::min(c.bottom, clip->bottom);
  }
  int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
  int64_t sw = s.right - s.left, sh = s.bottom - s.top;
  int x0 = std::max(d.left, c.left), x1 = std::min(d.right, c.right);
  int y0 = std::max(d.top, c.top), y1 = std::min(d.bottom, c.bottom);
  if (x0 >= x1 || y0 >= y1) return BlitResult::Ok;
  Surface copy(0, 0, format_);
  const Surface* from = &src;
  // Stretching within one surface reads from a copy, or rows already written could be read again
  // as source.
  if (&src == this) {
    copy = src;
    from = &copy;
  }
  std::vector<int> columns(size_t(x1 - x0));
  // Worked out once for all rows. Measured from d.left, not from the clipped edge, so clipping
  // does not shift the picture: 10 source pixels over 20 from -10 show source pixel 5 at x = 0.
  for (int x = x0; x < x1; ++x) columns[x - x0] = s.left + int((int64_t(x - d.left) * sw) / dw);
  for (int y = y0; y < y1; ++y) {
    int sy = s.top + int((int64_t(y - d.top) * sh) / dh);
    const uint8_t* srow = from->pixels_.data() + ptrdiff_t(sy) * from->pitch_;
    uint8_t* drow = pixels_.data() + ptrdiff_t(y) * pitch_;
    if (bytesPerPixel_ == 2) {
      auto* dp = reinterpret_cast<uint16_t*>(drow);
      auto* sp = reinterpret_cast<const uint16_t*>(srow);
      for (int x = x0; x < x1; ++x) dp[x] = sp[columns[x - x0]];
    } else {
      auto* dp = reinterpret_cast<uint32_t*>(drow);
      auto* sp = reinterpret_cast<const uint32_t*>(srow);
      for (int x = x0; x < x1; ++x) dp[x] = sp[columns[x - x0]];
    }
  }
  return BlitResult::Ok;
}

BlitResult Surface::Fill(const Rect& r, uint32_t value) {
  if (lost_) return BlitResult::Lost;
  if (!Fits(r)) return BlitResult::Refused;
  // Sixteen bytes a store (a whole-screen clear every frame), the ends pixel by pixel.
  const bool two = bytesPerPixel_ == 2;
  // A 16-bit value fills both halves, 0xF800 becoming 0xF800F800, so the same pattern serves the
  // wide stores and the single pixels at the end.
  const uint32_t pattern = two ? (value & 0xFFFF) * 0x10001u : value;
  const __m128i wide = _mm_set1_epi32(int(pattern));
  const ptrdiff_t bytes = ptrdiff_t(r.right - r.left) * bytesPerPixel_;
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = pixels_.data() + ptrdiff_t(y) * pitch_ + ptrdiff_t(r.left) * bytesPerPixel_;
    ptrdiff_t i = 0;
    for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), wide);
    for (; i < bytes; i += bytesPerPixel_) std::memcpy(p + i, &pattern, size_t(bytesPerPixel_));
  }
  return BlitResult::Ok;
}

namespace {

// Whether every pixel of the rows has all the alpha bits.
template <typename Pixel>
bool RowsHaveAlpha(const uint8_t* pixels, int pitch, int width, int height, Pixel alpha) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + ptrdiff_t(y) * pitch;
    // ANDing the pixels together clears any alpha bit that one of them lacks, so one test a row is
    // enough: 0xF000 & 0x7FFF leaves 0x7000.
    Pixel all = alpha;
    for (int x = 0; x < width; ++x) {
      Pixel p;
      std::memcpy(&p, row + ptrdiff_t(x) * sizeof p, sizeof p);
      all &= p;
    }
    if (all != alpha) return false;
  }
  return true;
}

}  // namespace

// A format without alpha counts as opaque, and so does a surface without pixels.
bool Surface::Opaque() const {
  const uint32_t alpha = Masks().alpha;
  return alpha == 0 ||
         (bytesPerPixel_ == 2
              ? RowsHaveAlpha(pixels_.data(), pitch_, width_, height_, uint16_t(alpha))
              : RowsHaveAlpha(pixels_.data(), pitch_, width_, height_, alpha));
}

// Outside the surface the result is 0, which a real pixel may also hold.
uint32_t Surface::RawPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = pixels_.data() + ptrdiff_t(y) * pitch_ + x * bytesPerPixel_;
  if (bytesPerPixel_ == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Writes outside the surface are ignored; for 16-bit formats the upper half of the value is
// dropped.
void Surface::SetRawPixel(int x, int y, uint32_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = pixels_.data() + ptrdiff_t(y) * pitch_ + x * bytesPerPixel_;
  if (bytesPerPixel_ == 2) {
    uint16_t v = uint16_t(value);
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(p, &value, 4);
  }
}

// Returns red in the low byte and blue in the third: 0xF800 in Rgb565 gives 0x000000FF.
uint32_t Surface::GetPixel(int x, int y) const {
  uint32_t v = RawPixel(x, y);
  PixelMasks m = Masks();
  return Expand(v, m.red) | Expand(v, m.green) << 8 | Expand(v, m.blue) << 16;
}

void Surface::SetPixel(int x, int y, uint32_t colorref) {
  SetRawPixel(x, y, PixelFromColor(colorref));
}

uint32_t Surface::PixelFromColor(uint32_t c) const {
  // Swaps red and blue and sets full alpha: 0x000000FF becomes 0xFFFF0000, which is 0xFF00 in
  // Argb4444.
  return PixelFromArgb(0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
}

// Alpha is cut down like the colours, so with its single bit in Argb1555 0x80 and above set it and
// 0x7F does not. A format without alpha drops it.
uint32_t PackArgb(const PixelMasks& m, uint32_t argb) {
  return Place(argb >> 16 & 0xFF, m.red) | Place(argb >> 8 & 0xFF, m.green) |
         Place(argb & 0xFF, m.blue) | Place(argb >> 24, m.alpha);
}

uint32_t Surface::PixelFromArgb(uint32_t argb) const { return PackArgb(Masks(), argb); }

}  // namespace platform
