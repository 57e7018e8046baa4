#include "media/draw/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "media/draw/bmp_reader.h"

namespace moDraw {

namespace {

// The most one chunk may make libpng allocate (text and profile chunks).
constexpr size_t kMaxChunkBytes = size_t(8) << 20;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// A read that cannot deliver every byte asked for is a damaged file.
void PngReadCallback(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (length > r->size - r->at) png_error(png, "short read");
  std::memcpy(out, r->data + r->at, length);
  r->at += length;
}

// Errors end the read without a word; warnings are ignored.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Everything libpng may jump over lives here, outside the function that calls setjmp.
struct Decode {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop end = nullptr;
  Dib dib;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> packed;  // 2-bit rows before widening

  ~Decode() { png_destroy_read_struct(&png, &info, &end); }
};

bool Run(Decode& d, Reader& reader, const PictureReserve* reserve) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_user_limits(d.png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(d.png, kMaxChunkBytes);
  png_set_read_fn(d.png, &reader, PngReadCallback);
  png_read_info(d.png, d.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(d.png, d.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  if (!PictureSizeAccepted(width, height)) return false;

  int bpp = 0;
  int tableSize = 0;
  bool twoBit = false;
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB_ALPHA:
      bpp = 32;
      break;
    case PNG_COLOR_TYPE_RGB:
      bpp = 24;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      // Widened to colour with alpha: the grey and alpha pair would not fit an indexed row.
      bpp = 32;
      png_set_gray_to_rgb(d.png);
      break;
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_GRAY:
      bpp = depth == 2 ? 4 : depth == 16 ? 8 : depth;
      tableSize = 1 << bpp;
      twoBit = depth == 2;
      break;
    default:
      return false;
  }
  if (depth == 16) png_set_strip_16(d.png);
  if (bpp == 24 || bpp == 32) png_set_bgr(d.png);
  int passes = png_set_interlace_handling(d.png);
  (void)passes;
  png_read_update_info(d.png, d.info);

  Dib& dib = d.dib;
  dib.width = int(width);
  dib.height = int(height);
  dib.bitsPerPixel = bpp;
  dib.stride = ((size_t(bpp) * width + 31) / 32) * 4;
  uint64_t bytes = uint64_t(dib.stride) * height * (depth == 2 ? 2 : 1) + uint64_t(height) * 8;
  if (reserve && !(*reserve)(int(width), int(height), bytes)) return false;
  dib.bits.assign(dib.stride * height, 0);
  size_t rowBytes = png_get_rowbytes(d.png, d.info);
  if (!twoBit && rowBytes > dib.stride) return false;
  d.rows.resize(height);
  if (twoBit) {
    if (rowBytes > dib.stride) return false;
    d.packed.assign(dib.stride * height, 0);
    for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = d.packed.data() + y * dib.stride;
  } else {
    for (png_uint_32 y = 0; y < height; ++y)
      d.rows[y] = dib.bits.data() + size_t(height - 1 - y) * dib.stride;
  }

  if (tableSize) {
    dib.colors.assign(size_t(tableSize), {0, 0, 0, 0});
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
      png_colorp palette = nullptr;
      int count = 0;
      if (png_get_PLTE(d.png, d.info, &palette, &count) && palette) {
        for (int k = 0; k < count && k < tableSize; ++k)
          dib.colors[size_t(k)] = {palette[k].blue, palette[k].green, palette[k].red, 0};
      }
    } else {
      int rampDepth = depth == 16 ? 8 : depth;
      int levels = 1 << rampDepth;
      for (int k = 0; k < levels && k < tableSize; ++k) {
        uint8_t v = uint8_t(k * 255 / (levels - 1));
        dib.colors[size_t(k)] = {v, v, v, 0};
      }
    }
  }

  png_read_image(d.png, d.rows.data());
  png_read_end(d.png, d.end);

  if (twoBit) {
    for (png_uint_32 y = 0; y < height; ++y) {
      uint8_t* row = d.packed.data() + y * dib.stride;
      PngWiden2BitPixels(row, width);
      std::memcpy(dib.bits.data() + size_t(height - 1 - y) * dib.stride, row,
                  (size_t(width) + 1) / 2);
    }
  }
  return true;
}

}  // namespace

void PngWiden2BitPixels(uint8_t* row, uint32_t width) {
  if (width == 0) return;
  size_t outBytes = (size_t(width) + 1) / 2;
  // Backwards, so every source byte is read before its output bytes overwrite it.
  for (size_t o = outBytes; o-- > 0;) {
    uint8_t src = row[o / 2];
    uint8_t pair = (o % 2 == 0) ? uint8_t(src >> 4) : uint8_t(src & 0x0F);
    uint8_t a = pair >> 2, b = pair & 3;
    row[o] = uint8_t(a << 4 | b);
  }
  // An odd pixel count leaves half of the last output byte past the picture: keep it clear.
  if (width % 2) row[outBytes - 1] &= 0xF0;
}

std::optional<Dib> LoadPngBitmap(const std::vector<uint8_t>& file, const PictureReserve* reserve) {
  Reader reader{file.data(), file.size(), 0};
  if (!file.empty() && file[0] == kPictureMarker) reader.at = 1;
  Decode d;
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!d.png) return std::nullopt;
  d.info = png_create_info_struct(d.png);
  d.end = png_create_info_struct(d.png);
  if (!d.info || !d.end) return std::nullopt;
  if (!Run(d, reader, reserve)) return std::nullopt;
  return std::move(d.dib);
}

}  // namespace moDraw
