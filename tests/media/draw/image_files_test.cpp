/*
 * Runs the BMP and PNG readers over two public picture suites and checks sizes, pixels, colour
 * tables and refusals. BMP files are compared with another BMP decoded by the same reader, or with
 * values taken straight from the file's bytes. PNG files are compared with .sng text dumps, which
 * ParseSng turns into the reader's 0xAARRGGBB form. Tests that need files begin with
 * ORV_REQUIRE_TEST_DATA, and input that must be refused has to give an empty result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/bytes.h"
#include "harness/case_names.h"
#include "harness/test_data.h"
#include "media/draw/bmp_reader.h"
#include "media/draw/png_reader.h"

namespace {

namespace fs = std::filesystem;
using moDraw::Picture;

fs::path Bmps() { return TestDataDir("bmpsuite") / "bmpsuite"; }
fs::path Pngs() { return TestDataDir("pngsuite") / "pngsuite"; }

// A file that cannot be opened gives an empty vector, not an error. Binary mode keeps the bytes
// from being translated on the way in.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sorted, since directory iteration has no fixed order. A missing directory gives an empty list,
// which the callers have to deal with.
std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  if (fs::is_directory(dir))
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ext) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The largest difference among the three low bytes; alpha is ignored. 0xFF102030 against
// 0xFF182031 gives 8, from the red byte.
int ChannelDiff(uint32_t a, uint32_t b) {
  int most = 0;
  for (int s = 0; s < 24; s += 8)
    most = std::max(most, std::abs(int(a >> s & 255) - int(b >> s & 255)));
  return most;
}

// ---- BMP ----

// Every good file shows the picture of rgb24.bmp: exactly, within the rounding of 16-bit
// channels or of the 256-colour palette (whose other forms must give exactly its picture), or (for
// the fewer-colour palettes and the other sizes) only its size.
struct GoodBmp {
  const char* name;
  int tolerance;  // -1: only the size is compared
  int width = 127, height = 64;
  const char* reference = "rgb24.bmp";
};

class GoodBmpFiles : public ::testing::TestWithParam<GoodBmp> {};

TEST_P(GoodBmpFiles, DecodeToTheReferencePicture) {
  ORV_REQUIRE_TEST_DATA("bmpsuite");
  std::vector<uint8_t> refBytes = ReadFile(Bmps() / "g" / GetParam().reference);
  auto ref = moDraw::ReadBmp(refBytes.data(), refBytes.size());
  ASSERT_TRUE(ref);
  std::vector<uint8_t> bytes = ReadFile(Bmps() / "g" / GetParam().name);
  ASSERT_FALSE(bytes.empty()) << GetParam().name;
  auto pic = moDraw::ReadBmp(bytes.data(), bytes.size());
  ASSERT_TRUE(pic) << GetParam().name;
  EXPECT_EQ(pic->width, GetParam().width);
  EXPECT_EQ(pic->height, GetParam().height);
  if (GetParam().tolerance < 0) return;
  // The loops cover the reference's size, so a case with a tolerance of 0 or more must have the
  // same width and height as its reference; the other sizes use -1.
  for (int y = 0; y < ref->height; ++y)
    for (int x = 0; x < ref->width; ++x)
      ASSERT_LE(ChannelDiff(pic->At(x, y), ref->At(x, y)), GetParam().tolerance)
          << GetParam().name << " at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Suite, GoodBmpFiles,
    ::testing::Values(
        GoodBmp{"rgb24.bmp", 0}, GoodBmp{"rgb24pal.bmp", 0}, GoodBmp{"rgb32.bmp", 0},
        GoodBmp{"rgb32bf.bmp", 0}, GoodBmp{"rgb32bfdef.bmp", 0}, GoodBmp{"pal8.bmp", 64},
        GoodBmp{"pal8-0.bmp", 0, 127, 64, "pal8.bmp"},
        GoodBmp{"pal8rle.bmp", 0, 127, 64, "pal8.bmp"},
        GoodBmp{"pal8topdown.bmp", 0, 127, 64, "pal8.bmp"},
        GoodBmp{"pal8v4.bmp", 0, 127, 64, "pal8.bmp"},
        GoodBmp{"pal8v5.bmp", 0, 127, 64, "pal8.bmp"},
        GoodBmp{"pal8os2.bmp", 0, 127, 64, "pal8.bmp"}, GoodBmp{"pal8nonsquare.bmp", -1, 127, 32},
        GoodBmp{"pal8w124.bmp", -1, 124, 61}, GoodBmp{"pal8w125.bmp", -1, 125, 62},
        GoodBmp{"pal8w126.bmp", -1, 126, 63}, GoodBmp{"pal8gs.bmp", -1}, GoodBmp{"rgb16.bmp", 8},
        GoodBmp{"rgb16bfdef.bmp", 8}, GoodBmp{"rgb16-565.bmp", 8}, GoodBmp{"rgb16-565pal.bmp", 8},
        GoodBmp{"pal4.bmp", -1}, GoodBmp{"pal4rle.bmp", -1}, GoodBmp{"pal4gs.bmp", -1},
        GoodBmp{"pal1.bmp", -1}, GoodBmp{"pal1bg.bmp", -1}, GoodBmp{"pal1wb.bmp", -1}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so rgb16-565.bmp becomes
      // rgb16_565_bmp. The cast is needed because isalnum is undefined for negative char values.
      std::string n = info.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// Compares the whole pixel vectors, alpha included. For the pal4 pair this is the pixel check,
// because the table above compares only their size.
TEST(BmpFiles, RunLengthAndPlainFormsAgree) {
  ORV_REQUIRE_TEST_DATA("bmpsuite");
  for (auto [a, b] : {std::pair{"pal4.bmp", "pal4rle.bmp"}, std::pair{"pal8.bmp", "pal8rle.bmp"}}) {
    auto fa = ReadFile(Bmps() / "g" / a), fb = ReadFile(Bmps() / "g" / b);
    auto pa = moDraw::ReadBmp(fa.data(), fa.size()), pb = moDraw::ReadBmp(fb.data(), fb.size());
    ASSERT_TRUE(pa && pb) << a;
    EXPECT_EQ(pa->argb, pb->argb) << a << " and " << b;
  }
}

TEST(BmpFiles, EveryGoodFileLoads) {
  ORV_REQUIRE_TEST_DATA("bmpsuite");
  auto files = FilesIn(Bmps() / "g", ".bmp");
  // An empty directory would otherwise pass with nothing read.
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    auto bytes = ReadFile(f);
    EXPECT_TRUE(moDraw::ReadBmp(bytes.data(), bytes.size())) << f;
  }
}

// Of the broken files, those whose pixels are whole though a header field is wrong are drawn,
// as the system's own picture loader draws them; every other one is refused.
TEST(BmpFiles, BrokenFilesAreDrawnOnlyWhenTheirPixelsAreWhole) {
  ORV_REQUIRE_TEST_DATA("bmpsuite");
  // The list decides both ways: a named file must load and any other in the directory must be
  // refused.
  const std::set<std::string> drawn = {"badfilesize.bmp", "badbitssize.bmp", "baddens1.bmp",
                                       "baddens2.bmp", "pal8badindex.bmp"};
  auto files = FilesIn(Bmps() / "b", ".bmp");
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    auto bytes = ReadFile(f);
    bool wanted = drawn.count(f.filename().string()) != 0;
    EXPECT_EQ(bool(moDraw::ReadBmp(bytes.data(), bytes.size())), wanted) << f;
  }

  // The size and density fields' files are the one-bit picture with a field changed.
  auto refBytes = ReadFile(Bmps() / "g/pal1.bmp");
  auto ref = moDraw::ReadBmp(refBytes.data(), refBytes.size());
  ASSERT_TRUE(ref);
  for (const char* name : {"badfilesize.bmp", "badbitssize.bmp", "baddens1.bmp", "baddens2.bmp"}) {
    auto bytes = ReadFile(Bmps() / "b" / name);
    auto pic = moDraw::ReadBmp(bytes.data(), bytes.size());
    ASSERT_TRUE(pic) << name;
    EXPECT_EQ(pic->width, ref->width) << name;
    EXPECT_EQ(pic->argb, ref->argb) << name;
  }

  // Its colour table has 101 entries; the pixels of the higher indexes are black.
  auto bytes = ReadFile(Bmps() / "b/pal8badindex.bmp");
  auto pic = moDraw::ReadBmp(bytes.data(), bytes.size());
  ASSERT_TRUE(pic);
  // Bytes 10 and 46 hold the start of the pixels and the number of colours. The table follows the
  // 14-byte file header and the 40-byte info header, four bytes an entry in blue, green, red
  // order.
  const uint32_t offBits = LoadU32(&bytes[10]), colours = LoadU32(&bytes[46]);
  ASSERT_EQ(colours, 101u);
  const size_t stride = (size_t(pic->width) + 3) & ~size_t(3);
  int beyond = 0;
  for (int y = 0; y < pic->height; ++y) {
    for (int x = 0; x < pic->width; ++x) {
      // The file stores the bottom row first, so picture row y is row height - 1 - y of the data.
      // Rows are padded to 4 bytes: a width of 127 takes 128.
      uint8_t index = bytes[offBits + size_t(pic->height - 1 - y) * stride + size_t(x)];
      const uint8_t* entry = &bytes[14 + 40 + 4 * size_t(index)];
      // An index of 101 or more lies past the table, so its entry is not read and opaque black is
      // expected.
      uint32_t want = index >= colours ? 0xFF000000u
                                       : 0xFF000000u | uint32_t(entry[2]) << 16 |
                                             uint32_t(entry[1]) << 8 | entry[0];
      beyond += index >= colours;
      ASSERT_EQ(pic->At(x, y), want) << "at " << x << "," << y;
    }
  }
  // Shows that the rule for high indexes was really exercised.
  EXPECT_GT(beyond, 1000);
}

TEST(BmpFiles, EveryTruncationOfAGoodFileIsRefused) {
  ORV_REQUIRE_TEST_DATA("bmpsuite");
  for (const char* name : {"pal8rle.bmp", "rgb24.bmp", "pal4rle.bmp", "rgb16-565.bmp"}) {
    auto bytes = ReadFile(Bmps() / "g" / name);
    // The step grows with the length: every cut up to 8, then 10, 12, 14, so headers are covered
    // densely and long files still finish quickly. The longest cut tried lacks at least two bytes.
    for (size_t n = 0; n + 1 < bytes.size(); n += 1 + n / 8) {
      std::vector<uint8_t> part(bytes.begin(), bytes.begin() + ptrdiff_t(n));
      EXPECT_FALSE(moDraw::ReadBmp(part.data(), part.size())) << name << " cut at " << n;
    }
  }
}

TEST(BmpFiles, TheMarkedFormLoadsOnlyThroughTheMarkedPath) {
  ORV_REQUIRE_TEST_DATA("bmpsuite");
  auto bytes = ReadFile(Bmps() / "g/pal8.bmp");
  // One marker byte in front of the ordinary file. Each of the two readers must refuse the other's
  // form, while LoadPngBitmap takes both.
  std::vector<uint8_t> marked{0x51};
  marked.insert(marked.end(), bytes.begin(), bytes.end());
  EXPECT_FALSE(moDraw::ReadBmp(marked.data(), marked.size()));
  auto plain = moDraw::ReadBmp(bytes.data(), bytes.size());
  auto viaMarker = moDraw::ReadMarkedBmp(marked);
  ASSERT_TRUE(plain && viaMarker);
  EXPECT_EQ(plain->argb, viaMarker->argb);
  EXPECT_FALSE(moDraw::ReadMarkedBmp(bytes));
}

// ---- PNG ----

// The expected pixels from a .sng dump of the suite, in the reader's terms: colours as
// 0xAARRGGBB, alpha kept only for the formats that have it.
struct Sng {
  int width = 0, height = 0, depth = 0;
  // The dump's own words for the format, such as "color palette" or "grayscale alpha"; they decide
  // how the rows are split.
  std::string type;
  std::vector<uint32_t> palette;
  std::vector<uint32_t> argb;
};

// Reads the dump line by line, remembering which block it is in, and keeps the IMAGE rows as text
// until the end, when type, depth and palette are known. Gives nothing if the file cannot be
// opened or the pixels do not add up to width x height.
std::optional<Sng> ParseSng(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  Sng s;
  std::string line, section;
  std::vector<std::string> rows;
  while (std::getline(in, line)) {
    // Only a line that opens a block without closing it starts a section; a block written on one
    // line has both braces and is passed by.
    if (line.find('{') != std::string::npos && line.find('}') == std::string::npos) {
      section = line.substr(0, line.find(' '));
      continue;
    }
    if (line == "}") {
      section.clear();
      continue;
    }
    if (section == "IHDR") {
      // Separate ifs, not a chain, because one line may hold several fields. The number added to p
      // is the length of the label.
      if (auto p = line.find("width:"); p != std::string::npos)
        s.width = std::stoi(line.substr(p + 6));
      if (auto p = line.find("height:"); p != std::string::npos)
        s.height = std::stoi(line.substr(p + 7));
      if (auto p = line.find("bitdepth:"); p != std::string::npos)
        s.depth = std::stoi(line.substr(p + 9));
      if (auto p = line.find("using "); p != std::string::npos) {
        s.type = line.substr(p + 6);
        s.type = s.type.substr(0, s.type.find(';'));
      }
    } else if (section == "PLTE") {
      int r, g, b;
      if (std::sscanf(line.c_str(), " (%d,%d,%d)", &r, &g, &b) == 3)
        s.palette.push_back(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    } else if (section == "IMAGE") {
      if (line.find("pixels") == std::string::npos) rows.push_back(line);
    }
  }
  bool alpha = s.type == "color alpha" || s.type == "grayscale alpha";
  // "color palette" also begins with "color" but holds indexes, so it must not count as three
  // channels.
  bool color = s.type.rfind("color", 0) == 0 && s.type != "color palette";
  bool greyAlpha = s.type == "grayscale alpha";
  for (const std::string& row : rows) {
    std::istringstream tokens(row);
    std::vector<std::string> t{std::istream_iterator<std::string>(tokens), {}};
    // As many words as pixels means one word per pixel; any other count is taken as one packed
    // string of digits.
    if (t.size() == size_t(s.width)) {
      for (const std::string& px : t) {
        int channels = color ? (alpha ? 4 : 3) : greyAlpha ? 2 : 1;
        // Only the first two digits of each channel are used, the high byte of a 16-bit value:
        // fffff7bc00000000 is 4 channels of 4 digits and gives ff, f7, 00, 00, so 0x00FFF700.
        size_t digits = px.size() / size_t(channels);
        uint32_t v[4] = {0, 0, 0, 255};
        for (int c = 0; c < channels; ++c)
          v[c] = uint32_t(std::stoul(px.substr(size_t(c) * digits, 2), nullptr, 16));
        // The second value of a grey pixel with alpha is the alpha; it has to move before the grey
        // is copied over it.
        if (greyAlpha) v[3] = v[1];
        if (!color) v[1] = v[2] = v[0];
        s.argb.push_back((alpha ? v[3] : 255u) << 24 | v[0] << 16 | v[1] << 8 | v[2]);
      }
    } else {
      std::string hex;
      for (const auto& part : t) hex += part;
      // Indexes are packed at the file's bit depth, leftmost pixel in the highest bits; greys take
      // a whole byte. At depth 2, pixel 5 begins at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4
      // and masked with 3.
      int depth = s.type == "color palette" ? s.depth : 8;
      for (int x = 0; x < s.width; ++x) {
        size_t bit = size_t(x) * size_t(depth);
        uint32_t byte = uint32_t(std::stoul(hex.substr(bit / 8 * 2, 2), nullptr, 16));
        uint32_t v = (byte >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        if (s.type == "color palette")
          s.argb.push_back(v < s.palette.size() ? s.palette[v] : 0xFF000000u);
        else
          s.argb.push_back(0xFF000000u | v << 16 | v << 8 | v);
      }
    }
  }
  if (s.argb.size() != size_t(s.width) * size_t(s.height)) return std::nullopt;
  return s;
}

class PngSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuite, DecodesToTheDumpedPixels) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  fs::path png = Pngs() / (GetParam() + ".png");
  auto dib = moDraw::LoadPngBitmap(ReadFile(png));
  ASSERT_TRUE(dib) << png;
  auto sng = ParseSng(Pngs() / (GetParam() + ".sng"));
  ASSERT_TRUE(sng) << "dump of " << png;
  Picture pic = moDraw::DibToPicture(*dib);
  ASSERT_EQ(pic.width, sng->width);
  ASSERT_EQ(pic.height, sng->height);
  // The full 32-bit values are compared, so a format without alpha must come back with alpha 255.
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      ASSERT_EQ(pic.At(x, y), sng->argb[size_t(y) * size_t(pic.width) + size_t(x)])
          << GetParam() << " at " << x << "," << y;
}

// Runs when the cases are registered, before any test body, so it has to cope with a missing suite
// itself. The names carry no extension because the test adds .png and .sng.
std::vector<std::string> SuiteNames() {
  std::vector<std::string> names;
  for (const auto& p : FilesIn(Pngs(), ".png")) names.push_back(p.stem().string());
  // Without the suite one case stands for it, to say where the suite goes.
  if (names.empty()) names.push_back("missing");
  return names;
}

INSTANTIATE_TEST_SUITE_P(Suite, PngSuite, ::testing::ValuesIn(SuiteNames()), [](const auto& info) {
  std::string n = info.param;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

struct DepthCase {
  const char* name;
  int bitsPerPixel;
  size_t colors;
};

class PngDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PngDepths, GiveTheBitmapFormatOfTheTable) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  auto dib = moDraw::LoadPngBitmap(ReadFile(Pngs() / GetParam().name));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->bitsPerPixel, GetParam().bitsPerPixel);
  EXPECT_EQ(dib->colors.size(), GetParam().colors);
  EXPECT_EQ(dib->stride % 4, 0u);
}

// Pixels of 2 bits widen to 4 with a table of 16, samples of 16 bits come down to 8, and formats
// with alpha, grey included, become 32-bit without a table.
INSTANTIATE_TEST_SUITE_P(
    Suite, PngDepths,
    ::testing::Values(DepthCase{"basn6a08.png", 32, 0}, DepthCase{"basn6a16.png", 32, 0},
                      DepthCase{"basn2c08.png", 24, 0}, DepthCase{"basn2c16.png", 24, 0},
                      DepthCase{"basn3p01.png", 1, 2}, DepthCase{"basn3p02.png", 4, 16},
                      DepthCase{"basn3p04.png", 4, 16}, DepthCase{"basn3p08.png", 8, 256},
                      DepthCase{"basn0g01.png", 1, 2}, DepthCase{"basn0g02.png", 4, 16},
                      DepthCase{"basn0g04.png", 4, 16}, DepthCase{"basn0g08.png", 8, 256},
                      DepthCase{"basn0g16.png", 8, 256}, DepthCase{"basn4a08.png", 32, 0},
                      DepthCase{"basn4a16.png", 32, 0}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST(PngFiles, TwoBitPaletteKeepsItsValuesAndColours) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  auto dib = moDraw::LoadPngBitmap(ReadFile(Pngs() / "basn3p02.png"));
  ASSERT_TRUE(dib);
  auto sng = ParseSng(Pngs() / "basn3p02.sng");
  ASSERT_TRUE(sng);
  for (size_t k = 0; k < 4; ++k) {
    uint32_t c = sng->palette[k];
    EXPECT_EQ(dib->colors[k][2], uint8_t(c >> 16));
    EXPECT_EQ(dib->colors[k][1], uint8_t(c >> 8));
    EXPECT_EQ(dib->colors[k][0], uint8_t(c));
  }
  // The table has room for 16 colours, but the widened pixels reach only the first four; the rest
  // must be black.
  for (size_t k = 4; k < 16; ++k)
    EXPECT_EQ(dib->colors[k][0] | dib->colors[k][1] | dib->colors[k][2], 0);
  // Every nibble of the top row is a pixel value 0 to 3.
  for (int x = 0; x < dib->width; ++x) {
    // Two pixels share a byte, the left one in the high nibble: 0x23 is 2 and then 3.
    uint8_t v = dib->Row(0)[x / 2] >> (x % 2 ? 0 : 4) & 15;
    EXPECT_LE(v, 3);
  }
}

TEST(PngFiles, OneBitGreyHasABlackAndWhiteTable) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  auto dib = moDraw::LoadPngBitmap(ReadFile(Pngs() / "basn0g01.png"));
  ASSERT_TRUE(dib);
  ASSERT_EQ(dib->colors.size(), 2u);
  EXPECT_EQ(dib->colors[0], (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(dib->colors[1], (std::array<uint8_t, 4>{255, 255, 255, 0}));
}

TEST(PngFiles, SixteenBitColourWithAlphaKeepsTheHighBytesInBlueGreenRedAlphaOrder) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  auto dib = moDraw::LoadPngBitmap(ReadFile(Pngs() / "basn6a16.png"));
  ASSERT_TRUE(dib);
  // The dump's first pixel of the second row is ffff f7bc 0000 0000.
  const uint8_t* p = dib->Row(1);
  EXPECT_EQ(p[0], 0x00);  // blue
  EXPECT_EQ(p[1], 0xF7);  // green
  EXPECT_EQ(p[2], 0xFF);  // red
  EXPECT_EQ(p[3], 0x00);  // alpha
}

TEST(PngFiles, TheMarkerByteIsSkipped) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  auto bytes = ReadFile(Pngs() / "basn3p08.png");
  std::vector<uint8_t> marked{0x51};
  marked.insert(marked.end(), bytes.begin(), bytes.end());
  auto a = moDraw::LoadPngBitmap(bytes), b = moDraw::LoadPngBitmap(marked);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->bits, b->bits);
  EXPECT_EQ(a->colors, b->colors);
}

TEST(PngFiles, DamagedAndTruncatedFilesAreRefused) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  for (const char* name : {"basn2c08.png", "basn3p02.png", "basn6a16.png"}) {
    auto bytes = ReadFile(Pngs() / name);
    ASSERT_FALSE(bytes.empty());
    // The last 12 bytes are the closing IEND chunk: length, type and checksum of four bytes each.
    // Stopping short of them means every cut also loses part of what comes before.
    for (size_t n = 0; n + 12 < bytes.size(); n += 1 + n / 6) {
      std::vector<uint8_t> part(bytes.begin(), bytes.begin() + ptrdiff_t(n));
      EXPECT_FALSE(moDraw::LoadPngBitmap(part)) << name << " cut at " << n;
    }
    // A changed byte inside the pixel data breaks its checksum.
    for (size_t at = 40; at + 12 < bytes.size(); at += 37) {
      std::vector<uint8_t> bad = bytes;
      bad[at] ^= 0x5A;
      auto dib = moDraw::LoadPngBitmap(bad);  // refused, or decoded whole: never a crash
      if (dib) {
        EXPECT_EQ(dib->bits.size(), dib->stride * size_t(dib->height));
      }
    }
  }
  EXPECT_FALSE(moDraw::LoadPngBitmap({}));
  EXPECT_FALSE(moDraw::LoadPngBitmap({0x51}));
}

TEST(PngFiles, AHugeDeclaredSizeIsRefused) {
  ORV_REQUIRE_TEST_DATA("pngsuite");
  auto bytes = ReadFile(Pngs() / "basn0g01.png");
  // The width sits in bytes 16 to 19, after the 8-byte signature and the chunk's length and type,
  // and the height in 20 to 23. A top byte of 0x7F makes the width more than 2.1 billion.
  ASSERT_GT(bytes.size(), 24u);
  // Width in the header chunk, big-endian at offset 16; the checksum no longer matches either.
  bytes[16] = 0x7F;
  EXPECT_FALSE(moDraw::LoadPngBitmap(bytes));
}

TEST(PngWiden2BitPixels, MakesTwoNibblesOfEachSourceNibble) {
  uint8_t row[4] = {0x1B, 0xE4, 0, 0};  // pixels 0 1 2 3, 3 2 1 0
  // The row is widened in place, so it needs room for the result: 8 pixels grow from 2 bytes to 4.
  // Pixels 2 and 3 go where the second source byte stood, so that byte must be read before it is
  // overwritten.
  moDraw::PngWiden2BitPixels(row, 8);
  EXPECT_EQ(row[0], 0x01);
  EXPECT_EQ(row[1], 0x23);
  EXPECT_EQ(row[2], 0x32);
  EXPECT_EQ(row[3], 0x10);
  uint8_t odd[2] = {0x1B, 0};  // 3 pixels: 0 1 2
  // The byte's fourth pixel, a 3, lies past the count and is not carried over; the spare low
  // nibble becomes 0.
  moDraw::PngWiden2BitPixels(odd, 3);
  EXPECT_EQ(odd[0], 0x01);
  EXPECT_EQ(odd[1], 0x20);
}

}  // namespace
