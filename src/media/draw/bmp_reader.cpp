#include "media/draw/bmp_reader.h"

#include <bit>

#include "common/bytes.h"

namespace moDraw {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr int64_t kMaxPixels = int64_t(1) << 24;  // 4096 x 4096: no game picture is larger
constexpr uint32_t kMaxDensity = 1000000;         // pixels per metre (25400 dpi)

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  static std::optional<Channel> From(uint32_t mask) {
    if (mask == 0) return std::nullopt;
    Channel c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    if ((c.max & (c.max + 1)) != 0) return std::nullopt;  // not one run of bits
    return c;
  }
  uint32_t Value8(uint32_t pixel) const {
    uint32_t v = (pixel & mask) >> shift;
    return uint32_t((uint64_t(v) * 255 + max / 2) / max);
  }
};

// Decodes the run-length forms into palette indexes; false on any run, delta or read that
// leaves the picture or the data.
bool DecodeRle(const uint8_t* p, size_t n, int bpp, int width, int height,
               std::vector<uint8_t>& indexes) {
  indexes.assign(size_t(width) * size_t(height), 0);
  int64_t x = 0, y = 0;  // y counts from the bottom row
  size_t i = 0;
  auto put = [&](uint8_t v) {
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
    i += (bytes + 1) & ~size_t(1);
  }
}

}  // namespace

std::optional<Picture> ReadBmp(const uint8_t* data, size_t size) {
  if (size < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  uint32_t fileSize = LoadU32(data + 2);
  uint32_t offBits = LoadU32(data + 10);
  if (fileSize > size) return std::nullopt;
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
    if (LoadU32(h + 24) > kMaxDensity || LoadU32(h + 28) > kMaxDensity) return std::nullopt;
    colorsUsed = LoadU32(h + 32);
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width * height > kMaxPixels || planes != 1) return std::nullopt;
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
  if (offBits >= size || offBits < kFileHeaderSize + headerSize) return std::nullopt;
  if (sizeImage > size - offBits) return std::nullopt;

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
    if (tableStart + size_t(count) * entry > offBits) return std::nullopt;
    palette.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
      const uint8_t* c = data + tableStart + k * entry;
      palette[k] = 0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
    }
  }

  Picture pic;
  pic.width = int(width);
  pic.height = int(height);
  pic.bitsPerPixel = int(bpp);
  const uint8_t* bits = data + offBits;
  size_t available = size - offBits;

  if (compression == kBiRle8 || compression == kBiRle4) {
    std::vector<uint8_t> indexes;
    if (!DecodeRle(bits, available, int(bpp), pic.width, pic.height, indexes)) return std::nullopt;
    pic.argb.resize(indexes.size());
    for (size_t k = 0; k < indexes.size(); ++k) {
      if (indexes[k] >= palette.size()) return std::nullopt;
      pic.argb[k] = palette[indexes[k]];
    }
    return pic;
  }

  size_t stride = ((size_t(bpp) * size_t(width) + 31) / 32) * 4;
  if (stride * size_t(height) > available) return std::nullopt;
  pic.argb.resize(size_t(width) * size_t(height));
  for (int y = 0; y < pic.height; ++y) {
    const uint8_t* row = bits + size_t(topDown ? y : pic.height - 1 - y) * stride;
    uint32_t* out = pic.argb.data() + size_t(y) * size_t(pic.width);
    for (int x = 0; x < pic.width; ++x) {
      uint32_t v;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          size_t bit = size_t(x) * bpp;
          uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          if (index >= palette.size()) return std::nullopt;
          v = palette[index];
          break;
        }
        case 24:
          v = 0xFF000000u | uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 |
              row[x * 3];
          break;
        default: {
          uint32_t px = bpp == 16 ? LoadU16(row + x * 2) : LoadU32(row + x * 4);
          v = 0xFF000000u | channels[0]->Value8(px) << 16 | channels[1]->Value8(px) << 8 |
              channels[2]->Value8(px);
          break;
        }
      }
      out[x] = v;
    }
  }
  return pic;
}

std::optional<Picture> ReadMarkedBmp(const std::vector<uint8_t>& file) {
  if (file.size() < 2 || file[0] != kPictureMarker) return std::nullopt;
  return ReadBmp(file.data() + 1, file.size() - 1);
}

}  // namespace moDraw
