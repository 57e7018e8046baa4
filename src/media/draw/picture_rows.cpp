/*
 * Converts picture rows between bitmap, 0xAARRGGBB and surface layouts. `DibRowToArgb` is the
 * common step for bitmaps: `CopyDibToSurface` runs it row by row as the stretch asks for rows,
 * while `DibToPicture` runs it over the whole image. Both build the palette once beforehand and
 * pass it in.
 */
#include "media/draw/picture_rows.h"

#include <bit>

namespace moDraw {

namespace {

// Blocks of a fixed length, so the compiler turns each block into vector instructions.
constexpr size_t kBlock = 16;

// 35 pixels go as two blocks of 16 and a tail of 3. `out` must be aligned for `Pixel`, as it is
// written through a `Pixel` pointer.
template <class Pixel, class Convert>
void ConvertRow(const uint32_t* argb, size_t count, uint8_t* out, Convert convert) {
  Pixel* p = reinterpret_cast<Pixel*>(out);
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock)
    for (size_t k = 0; k < kBlock; ++k) p[i + k] = Pixel(convert(argb[i + k]));
  for (; i < count; ++i) p[i] = Pixel(convert(argb[i]));
}

}  // namespace

void ArgbToPixels(const uint32_t* argb, size_t count, platform::PixelFormat format, uint8_t* out) {
  using platform::PixelFormat;
  // Each channel keeps its high bits, as the surface's own conversion does.
  switch (format) {
    case PixelFormat::Rgb565:
      // 0xFF336699 becomes 0x3000 | 0x0320 | 0x0013 = 0x3333; the alpha is dropped.
      ConvertRow<uint16_t>(argb, count, out, [](uint32_t v) {
        return (v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x001F);
      });
      break;
    case PixelFormat::Xrgb8888:
      ConvertRow<uint32_t>(argb, count, out, [](uint32_t v) { return v & 0x00FFFFFF; });
      break;
    case PixelFormat::Argb8888:
      std::memcpy(out, argb, count * 4);
      break;
    case PixelFormat::Argb4444:
      // Four bits a channel: 0xFF336699 becomes 0xF369.
      ConvertRow<uint16_t>(argb, count, out, [](uint32_t v) {
        return (v >> 16 & 0xF000) | (v >> 12 & 0x0F00) | (v >> 8 & 0x00F0) | (v >> 4 & 0x000F);
      });
      break;
    case PixelFormat::Argb1555:
      // Alpha shrinks to its top bit, so 0x80 and above count as opaque and 0x7F as transparent.
      ConvertRow<uint16_t>(argb, count, out, [](uint32_t v) {
        return (v >> 16 & 0x8000) | (v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x001F);
      });
      break;
  }
}

std::array<uint32_t, 256> DibPalette(const Dib& dib) {
  std::array<uint32_t, 256> palette;
  // Entries the colour table lacks stay opaque black, so an 8-bit index always finds a colour even
  // with a short table.
  palette.fill(0xFF000000u);
  for (size_t k = 0; k < dib.colors.size() && k < palette.size(); ++k) {
    const auto& c = dib.colors[k];
    // The table stores blue first, so `c[2]` is the red byte.
    palette[k] = 0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
  }
  return palette;
}

void DibRowToArgb(const Dib& dib, const std::array<uint32_t, 256>& palette, int y, uint32_t* out) {
  const uint8_t* row = dib.Row(y);
  const size_t w = size_t(dib.width);
  switch (dib.bitsPerPixel) {
    case 32:
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, row, w * 4);  // blue, green, red, alpha is 0xAARRGGBB in memory
      } else {
        for (size_t x = 0; x < w; ++x)
          out[x] = uint32_t(row[4 * x + 3]) << 24 | uint32_t(row[4 * x + 2]) << 16 |
                   uint32_t(row[4 * x + 1]) << 8 | row[4 * x];
      }
      break;
    case 24: {
      auto pixel = [&](size_t x) {
        // 24-bit pixels carry no alpha, so they are made opaque.
        return 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 |
               row[3 * x];
      };
      size_t x = 0;
      for (; x + kBlock <= w; x += kBlock)
        for (size_t k = 0; k < kBlock; ++k) out[x + k] = pixel(x + k);
      for (; x < w; ++x) out[x] = pixel(x);
      break;
    }
    case 8:
      for (size_t x = 0; x < w; ++x) out[x] = palette[row[x]];
      break;
    case 4:
      // The left pixel of each pair sits in the high half: byte 0xA3 gives index 10, then 3.
      for (size_t x = 0; x < w; ++x) out[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
      break;
    case 1:
      // The leftmost pixel is the top bit, so byte 0x80 gives index 1 and then seven times 0.
      for (size_t x = 0; x < w; ++x) out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
      break;
    default:
      // A depth not handled above gives an opaque black row instead of leaving `out` unwritten.
      std::fill(out, out + w, 0xFF000000u);
      break;
  }
}

bool CopyDibToSurface(platform::Surface& surface, const Dib& dib) {
  const std::array<uint32_t, 256> palette = DibPalette(dib);
  // Rows are converted into the scratch row when asked for, so no full 32-bit copy of the bitmap
  // is held.
  return StretchRowsToSurface(surface, 0, 0, dib.width, dib.height, dib.width,
                              [&](int y, uint32_t* scratch) {
                                DibRowToArgb(dib, palette, y, scratch);
                                return static_cast<const uint32_t*>(scratch);
                              });
}

Picture DibToPicture(const Dib& dib) {
  Picture pic;
  pic.width = dib.width;
  pic.height = dib.height;
  pic.bitsPerPixel = dib.bitsPerPixel;
  // Multiplied as `size_t`, so the pixel count does not overflow `int`.
  pic.argb.resize(size_t(dib.width) * size_t(dib.height));
  const std::array<uint32_t, 256> palette = DibPalette(dib);
  // `Dib::Row` counts from the top, which turns the bottom-up bitmap into the top-down order of a
  // `Picture`.
  for (int y = 0; y < dib.height; ++y)
    DibRowToArgb(dib, palette, y, pic.argb.data() + size_t(y) * size_t(dib.width));
  return pic;
}

}  // namespace moDraw
