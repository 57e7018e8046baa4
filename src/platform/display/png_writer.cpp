/*
 * Writes a picture through libpng, one row at a time. libpng reports an error by calling Fail,
 * which jumps back into WriteRgbPng, where the libpng structs and the file are released; a failed
 * write can leave a partial file behind.
 */
#include "platform/display/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace platform {

namespace {
void Silent(png_structp, png_const_charp) {}
// libpng requires that an error handler does not return.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
}  // namespace

bool WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 const std::vector<uint32_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Silent);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  // Made before setjmp, so an error jump skips no destructor.
  std::vector<uint8_t> row(size_t(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[size_t(y) * width + x];
      row[size_t(x) * 3] = uint8_t(c >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(c >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so a full disk may show only here.
  return std::fclose(f) == 0;
}

}  // namespace platform
