/*
 * Turns the bytes of a BMP file into a picture of 32-bit pixels with opaque alpha, top row first,
 * or gives nothing. ReadBmp reads the headers, then checks size, depth, compression, masks and
 * colour table against each other and against the file's length; the row loops after it index
 * without bounds checks and rely on that. Run-length data instead goes through DecodeRle, which
 * checks as it decodes and fills a plane of palette indexes that is coloured afterwards.
 * ReadMarkedBmp strips a leading marker byte and hands on the rest.
 */
#include "media/draw/bmp_reader.h"

#include <bit>

#include "common/bytes.h"

namespace moDraw {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kBlack = 0xFF000000u;

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

// One colour channel of a 16 or 32-bit pixel. From is the way to a usable one: it refuses an empty
// mask, so max is at least 1 and Scale can divide by it.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  std::vector<uint8_t> scaled;  // Value8 of every value, for channels of up to 12 bits

  static std::optional<Channel> From(uint32_t mask) {
    if (mask == 0) return std::nullopt;
    Channel c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    // A solid run of bits shifted down is one less than a power of two. Mask 0x7C00 gives max 31,
    // and 31 & 32 is 0; a mask with a gap such as 5 gives 5 & 6 = 4 and is refused.
    if ((c.max & (c.max + 1)) != 0) return std::nullopt;  // not one run of bits
    if (c.max < 4096) {
      c.scaled.resize(c.max + 1);
      for (uint32_t v = 0; v <= c.max; ++v) c.scaled[v] = uint8_t(c.Scale(v));
    }
    return c;
  }
  // Rounds to the nearest value of 0 .. 255: for max 31, 16 becomes (4080 + 15) / 31 = 132. The
  // product is 64-bit because a wide channel times 255 would overflow 32 bits.
  uint32_t Scale(uint32_t v) const { return uint32_t((uint64_t(v) * 255 + max / 2) / max); }
  uint32_t Value8(uint32_t pixel) const {
    uint32_t v = (pixel & mask) >> shift;
    return scaled.empty() ? Scale(v) : scaled[v];
  }
};

// The colour of a palette index; one beyond the colours the table holds is black.
uint32_t PaletteColour(const std::vector<uint32_t>& palette, uint32_t index) {
  return index < palette.size() ? palette[index] : kBlack;
}

// One row of palette indexes of 1, 4 or 8 bits.
void IndexedRow(const uint8_t* row, int width, uint32_t bpp, const std::vector<uint32_t>& palette,
                uint32_t* out) {
  const uint32_t mask = (1u << bpp) - 1;
  for (size_t x = 0; x < size_t(width); ++x) {
    size_t bit = x * bpp;
    // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 0 shifts by 4 and x =
    // 1 by 0.
    out[x] = PaletteColour(palette, (row[bit / 8] >> (8 - bpp - bit % 8)) & mask);
  }
}

// The loader must read exactly `step` bytes, as the last row may end with the file. Bits outside
// the three masks are dropped, so a stored alpha has no effect.
template <class Load>
void MaskedRow(const uint8_t* row, int width, const Channel (&c)[3], Load load, size_t step,
               uint32_t* out) {
  for (size_t x = 0; x < size_t(width); ++x) {
    uint32_t px = load(row + x * step);
    out[x] = 0xFF000000u | c[0].Value8(px) << 16 | c[1].Value8(px) << 8 | c[2].Value8(px);
  }
}

// Decodes the run-length forms into palette indexes; false on any run, delta or read that
// leaves the picture or the data.
bool DecodeRle(const uint8_t* p, size_t n, int bpp, int width, int height,
               std::vector<uint8_t>& indexes) {
  // Pixels that a delta, an early end of line or an early end of picture skips keep index 0, the
  // first palette colour.
  indexes.assign(size_t(width) * size_t(height), 0);
  int64_t x = 0, y = 0;  // y counts from the bottom row
  size_t i = 0;
  auto put = [&](uint8_t v) {
    // Runs do not wrap: one pixel past the row's end fails the whole picture.
    if (x >= width || y >= height) return false;
    indexes[size_t(height - 1 - y) * size_t(width) + size_t(x)] = v;
    ++x;
    return true;
  };
  while (true) {
    if (i + 2 > n) return false;
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) {
        // A 4-bit run alternates the two halves of its byte, high half first: count 3 with value
        // 0x12 gives 1, 2, 1.
        uint8_t v = bpp == 8 ? value : uint8_t(k % 2 == 0 ? value >> 4 : value & 0x0F);
        if (!put(v)) return false;
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
      continue;
    }
    if (value == 1) return true;  // end of picture
    if (value == 2) {             // delta
      if (i + 2 > n) return false;
      x += p[i];
      y += p[i + 1];
      i += 2;
      // Landing exactly on the width or height is allowed, since nothing is drawn yet; a pixel put
      // there fails in `put`.
      if (x > width || y > height) return false;
      continue;
    }
    // Absolute run of `value` pixels, padded to a 16-bit boundary.
    size_t bytes = bpp == 8 ? value : (size_t(value) + 1) / 2;
    if (i + bytes > n) return false;
    for (int k = 0; k < value; ++k) {
      uint8_t v =
          bpp == 8 ? p[i + k] : uint8_t(k % 2 == 0 ? p[i + k / 2] >> 4 : p[i + k / 2] & 0x0F);
      if (!put(v)) return false;
    }
    // Three 8-bit pixels take 3 bytes but advance 4. If the pad byte is missing at the end of the
    // data, i passes n and the next read check fails.
    i += (bytes + 1) & ~size_t(1);
  }
}

}  // namespace

std::optional<Picture> ReadBmp(const uint8_t* data, size_t size, const PictureReserve* reserve) {
  // The smallest header is 12 bytes, so this also covers the offset and header size read below.
  if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  // The file size field is not read: what the pixels need is checked against the file itself.
  uint32_t offBits = LoadU32(data + 10);
  const uint8_t* h = data + kFileHeaderSize;
  uint32_t headerSize = LoadU32(h);
  bool core = headerSize == 12;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    return std::nullopt;
  if (kFileHeaderSize + headerSize > size) return std::nullopt;

  int64_t width, height;
  uint32_t planes, bpp, compression = kBiRgb, sizeImage = 0, colorsUsed = 0;
  if (core) {
    width = LoadU16(h + 4);
    height = LoadI16(h + 6);
    planes = LoadU16(h + 8);
    bpp = LoadU16(h + 10);
  } else {
    width = LoadI32(h + 4);
    height = LoadI32(h + 8);
    planes = LoadU16(h + 12);
    bpp = LoadU16(h + 14);
    compression = LoadU32(h + 16);
    sizeImage = LoadU32(h + 20);
    // The densities (offsets 24 and 28) take no part in drawing.
    colorsUsed = LoadU32(h + 32);
  }
  bool topDown = height < 0;
  // The height is held in 64 bits, so even the lowest 32-bit value can be negated.
  if (topDown) height = -height;
  if (!PictureSizeAccepted(width, height) || planes != 1) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
  switch (compression) {
    case kBiRgb:
      break;
    case kBiRle8:
    case kBiRle4:
      if (bpp != (compression == kBiRle8 ? 8u : 4u) || topDown) return std::nullopt;
      break;
    case kBiBitfields:
      if (bpp != 16 && bpp != 32) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }
  // Keeps size - offBits from wrapping below zero in the checks that follow.
  if (offBits >= size || offBits < kFileHeaderSize + headerSize) return std::nullopt;
  bool rle = compression == kBiRle8 || compression == kBiRle4;
  // The image size tells the length of run-length data; of plain rows, anything at all.
  if (rle && sizeImage > size - offBits) return std::nullopt;

  // Bit-field masks: inside the longer headers, or just after the 40-byte one.
  size_t tableStart = kFileHeaderSize + headerSize;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression == kBiBitfields) {
    size_t at = headerSize >= 52 ? kFileHeaderSize + 40 : tableStart;
    if (headerSize < 52) tableStart += 12;
    if (at + 12 > size) return std::nullopt;
    for (int k = 0; k < 3; ++k) masks[k] = LoadU32(data + at + 4 * k);
  }
  std::optional<Channel> channels[3];
  // The default masks pass these checks too, so the channels are filled at every depth.
  for (int k = 0; k < 3; ++k) {
    channels[k] = Channel::From(masks[k]);
    if (!channels[k] || (bpp == 16 && masks[k] > 0xFFFF)) return std::nullopt;
  }
  if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2])) return std::nullopt;

  // Colour table.
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    uint32_t most = 1u << bpp;
    uint32_t count = colorsUsed == 0 ? most : colorsUsed;
    if (count > most) return std::nullopt;
    size_t entry = core ? 3 : 4;
    // The table must end before the pixels: 256 entries after a 40-byte header need an offset of
    // at least 14 + 40 + 1024 = 1078.
    if (tableStart + size_t(count) * entry > offBits) return std::nullopt;
    palette.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
      const uint8_t* c = data + tableStart + k * entry;
      palette[k] = 0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
    }
  }

  const uint8_t* bits = data + offBits;
  size_t available = size - offBits;
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, giving a stride of 12 and a last
  // row of 9.
  size_t stride = ((size_t(bpp) * size_t(width) + 31) / 32) * 4;
  // The last row in the file needs its pixels only: the padding after them is never read.
  size_t lastRow = (size_t(bpp) * size_t(width) + 7) / 8;
  if (!rle && stride * size_t(height - 1) + lastRow > available) return std::nullopt;
  uint64_t pixels = uint64_t(width) * uint64_t(height);
  // Run-length pictures need 5 bytes a pixel, because the index plane and the 4-byte pixels exist
  // together.
  if (reserve && !(*reserve)(int(width), int(height), pixels * (rle ? 5 : 4))) return std::nullopt;

  Picture pic;
  pic.width = int(width);
  pic.height = int(height);
  pic.bitsPerPixel = int(bpp);

  if (rle) {
    std::vector<uint8_t> indexes;
    // Decoding is bounded by the rest of the file, not by the image size field, and ends at the
    // end-of-picture code.
    if (!DecodeRle(bits, available, int(bpp), pic.width, pic.height, indexes)) return std::nullopt;
    pic.argb.resize(indexes.size());
    for (size_t k = 0; k < indexes.size(); ++k) pic.argb[k] = PaletteColour(palette, indexes[k]);
    return pic;
  }

  const Channel c[3] = {*channels[0], *channels[1], *channels[2]};
  pic.argb.resize(size_t(pixels));
  for (int y = 0; y < pic.height; ++y) {
    // Output is top row first, so of three bottom-up rows, y = 0 reads stored row 2.
    const uint8_t* row = bits + size_t(topDown ? y : pic.height - 1 - y) * stride;
    uint32_t* out = pic.argb.data() + size_t(y) * size_t(pic.width);
    switch (bpp) {
      case 1:
      case 4:
      case 8:
        IndexedRow(row, pic.width, bpp, palette, out);
        break;
      case 24:
        for (size_t x = 0; x < size_t(pic.width); ++x)
          out[x] = 0xFF000000u | uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 |
                   row[x * 3];
        break;
      case 16:
        MaskedRow(row, pic.width, c, LoadU16, 2, out);
        break;
      default:
        MaskedRow(row, pic.width, c, LoadU32, 4, out);
        break;
    }
  }
  return pic;
}

std::optional<Picture> ReadMarkedBmp(const std::vector<uint8_t>& file,
                                     const PictureReserve* reserve) {
  // Two bytes are the least that leave something behind the marker; ReadBmp checks the rest
  // itself, with offsets counted from the byte after it.
  if (file.size() < 2 || file[0] != kPictureMarker) return std::nullopt;
  return ReadBmp(file.data() + 1, file.size() - 1, reserve);
}

}  // namespace moDraw
