// BMP files as old paint tools write them: header fields that nothing needs to draw the
// picture hold loose values, and the picture is drawn all the same. Pixels that are really
// missing, or a layout that cannot be drawn, still give no picture.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "media/draw/bmp_reader.h"

namespace {

// A BMP with a 40-byte info header, built from a readable description. Pixel (x, y) of an
// indexed picture holds index (x + 3y) % indexes; of a 24-bit one, blue x, green y, red 7.
struct BmpShape {
  int32_t width = 5;
  int32_t height = 3;
  uint16_t bpp = 8;
  uint32_t colors = 4;   // entries of the colour table written (biClrUsed)
  uint32_t indexes = 4;  // the pixel values in use, from 0
  // The loose fields: left at their honest values unless set.
  std::optional<uint32_t> fileSize, sizeImage, xDensity, yDensity;
  size_t cut = 0;  // bytes taken off the end of the file
};

uint32_t PaletteColour(uint32_t k) { return 0xFF000000u | (40 * k) << 16 | (20 * k) << 8 | k; }

size_t Stride(const BmpShape& s) { return ((size_t(s.bpp) * size_t(s.width) + 31) / 32) * 4; }

std::vector<uint8_t> MakeBmp(const BmpShape& s) {
  const size_t table = s.bpp <= 8 ? size_t(s.colors) * 4 : 0;
  const size_t offBits = 14 + 40 + table;
  const size_t stride = Stride(s);
  std::vector<uint8_t> f(offBits + stride * size_t(s.height), 0);
  f[0] = 'B', f[1] = 'M';
  StoreU32(&f[2], s.fileSize.value_or(uint32_t(f.size())));
  StoreU32(&f[10], uint32_t(offBits));
  uint8_t* h = &f[14];
  StoreU32(h, 40);
  StoreU32(h + 4, uint32_t(s.width));
  StoreU32(h + 8, uint32_t(s.height));
  StoreU16(h + 12, 1);
  StoreU16(h + 14, s.bpp);
  StoreU32(h + 20, s.sizeImage.value_or(uint32_t(stride * size_t(s.height))));
  StoreU32(h + 24, s.xDensity.value_or(2835));
  StoreU32(h + 28, s.yDensity.value_or(2835));
  StoreU32(h + 32, s.bpp <= 8 ? s.colors : 0);
  for (uint32_t k = 0; k < s.colors && table; ++k) {
    uint32_t c = PaletteColour(k);
    f[54 + 4 * k] = uint8_t(c), f[55 + 4 * k] = uint8_t(c >> 8), f[56 + 4 * k] = uint8_t(c >> 16);
  }
  for (int y = 0; y < s.height; ++y) {
    uint8_t* row = &f[offBits + size_t(s.height - 1 - y) * stride];  // bottom-up
    for (int x = 0; x < s.width; ++x) {
      if (s.bpp == 24) {
        row[3 * x] = uint8_t(x), row[3 * x + 1] = uint8_t(y), row[3 * x + 2] = 7;
        continue;
      }
      uint32_t v = uint32_t(x + 3 * y) % s.indexes;
      size_t bit = size_t(x) * s.bpp;
      row[bit / 8] |= uint8_t(v << (8 - s.bpp - bit % 8));
    }
  }
  f.resize(f.size() - s.cut);
  return f;
}

// What the picture must show: an index beyond the colour table is black.
uint32_t Expected(const BmpShape& s, int x, int y) {
  if (s.bpp == 24) return 0xFF000000u | 7u << 16 | uint32_t(y) << 8 | uint32_t(x);
  uint32_t v = uint32_t(x + 3 * y) % s.indexes;
  return v < s.colors ? PaletteColour(v) : 0xFF000000u;
}

struct LooseCase {
  const char* what;
  BmpShape shape;
};

TEST(BmpLooseFields, ThePictureIsDrawnWhateverTheyHold) {
  auto with = [](auto change) {
    BmpShape s;
    change(s);
    return s;
  };
  const LooseCase cases[] = {
      {"honest", BmpShape{}},
      {"file size 2 bytes beyond the file",
       with([](BmpShape& s) { s.fileSize = 14 + 40 + 16 + 24 + 2; })},
      {"file size far beyond the file", with([](BmpShape& s) { s.fileSize = 0x7DDDDDDD; })},
      {"file size 0", with([](BmpShape& s) { s.fileSize = 0; })},
      {"image size beyond the data", with([](BmpShape& s) { s.sizeImage = 25; })},
      {"image size huge", with([](BmpShape& s) { s.sizeImage = 0x7EEEEEEE; })},
      {"24-bit image size huge", with([](BmpShape& s) { s.bpp = 24, s.sizeImage = 0xFFFFFFFF; })},
      {"horizontal density above a million", with([](BmpShape& s) { s.xDensity = 1000001; })},
      {"vertical density above a million", with([](BmpShape& s) { s.yDensity = 30000000; })},
      {"densities -1", with([](BmpShape& s) { s.xDensity = s.yDensity = 0xFFFFFFFF; })},
      // 5 pixels of 8 bits: 3 bytes pad each row; of 24 bits: 1 byte.
      {"last row's padding missing", with([](BmpShape& s) { s.cut = 3; })},
      {"part of the last row's padding missing", with([](BmpShape& s) { s.cut = 1; })},
      {"24-bit last row's padding missing", with([](BmpShape& s) { s.bpp = 24, s.cut = 1; })},
      {"8-bit index beyond the colours used",
       with([](BmpShape& s) { s.colors = 2, s.indexes = 7; })},
      {"4-bit index beyond the colours used",
       with([](BmpShape& s) { s.bpp = 4, s.colors = 3, s.indexes = 16; })},
      {"1-bit index beyond the colours used",
       with([](BmpShape& s) { s.bpp = 1, s.colors = 1, s.indexes = 2; })},
  };
  for (const LooseCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = MakeBmp(c.shape);
    auto pic = moDraw::ReadBmp(file.data(), file.size());
    if (!pic) {
      ADD_FAILURE() << "no picture";
      continue;
    }
    ASSERT_EQ(pic->width, c.shape.width);
    ASSERT_EQ(pic->height, c.shape.height);
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x)
        ASSERT_EQ(pic->At(x, y), Expected(c.shape, x, y)) << "at " << x << "," << y;
  }
}

TEST(BmpLooseFields, MissingPixelsOrALayoutThatCannotBeDrawnGiveNoPicture) {
  auto with = [](auto change) {
    BmpShape s;
    change(s);
    return s;
  };
  auto patched = [](BmpShape s, size_t at, uint32_t value, int bytes) {
    std::vector<uint8_t> f = MakeBmp(s);
    if (bytes == 2)
      StoreU16(&f[at], uint16_t(value));
    else
      StoreU32(&f[at], value);
    return f;
  };
  struct Refused {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"last row's last pixel missing", MakeBmp(with([](BmpShape& s) { s.cut = 4; }))},
      {"24-bit last row's last pixel byte missing",
       MakeBmp(with([](BmpShape& s) { s.bpp = 24, s.cut = 2; }))},
      {"a whole row missing", MakeBmp(with([](BmpShape& s) { s.cut = 8; }))},
      {"no pixels", MakeBmp(with([](BmpShape& s) { s.cut = 24; }))},
      {"more colours than the depth holds",
       MakeBmp(with([](BmpShape& s) { s.bpp = 1, s.colors = 3, s.indexes = 2; }))},
      {"3 bits a pixel", patched(BmpShape{}, 28, 3, 2)},
      {"two planes", patched(BmpShape{}, 26, 2, 2)},
      {"unknown compression", patched(BmpShape{}, 30, 9, 4)},
      {"pixels offset beyond the file", patched(BmpShape{}, 10, 4000, 4)},
      {"width 0", patched(BmpShape{}, 18, 0, 4)},
  };
  for (const Refused& c : cases) {
    EXPECT_FALSE(moDraw::ReadBmp(c.file.data(), c.file.size())) << c.what;
  }
}

}  // namespace
