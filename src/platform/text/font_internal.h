#pragma once
// The FreeType side of fonts, shared by the font system and the text canvas only.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/font.h"

namespace platform::font_detail {

// The FreeType library and one opened face file; kept alive by every font made from them.
struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary();
  ~FtLibrary();
};

struct FtFace {
  std::shared_ptr<FtLibrary> library;
  FT_Face face = nullptr;
  ~FtFace();
};

// A rendered glyph: a one-bit-per-pixel image (most significant bit first) placed relative to
// the pen on the baseline, and the pen's advance in whole pixels.
struct Glyph {
  int advance = 0;
  int left = 0;  // from the pen to the image's left column
  int top = 0;   // from the baseline up to the image's top row
  int width = 0;
  int rows = 0;
  int pitch = 0;
  std::vector<uint8_t> bits;

  bool Set(int x, int y) const { return (bits[size_t(y) * pitch + x / 8] >> (7 - x % 8)) & 1; }
};

class FontImpl : public Font {
 public:
  FontImpl(std::shared_ptr<FtFace> face, const FontRequest& request);
  ~FontImpl() override;

  bool Valid() const { return size_ != nullptr; }
  const FontMetrics& Metrics() const override { return metrics_; }
  int TextWidth(std::string_view cp932) override;

  // The glyph of the CP932 character at the start of `ch` (one or two bytes).
  const Glyph& GlyphOf(std::string_view ch);
  // The baseline direction, counterclockwise from the x axis, in radians.
  double Angle() const { return angle_; }
  bool Rotated() const { return rotated_; }
  bool Bold() const { return bold_; }
  bool Underline() const { return underline_; }
  // The underline below the baseline: its first row and its thickness, in pixels.
  int UnderlineOffset() const { return underlineOffset_; }
  int UnderlineThickness() const { return underlineThickness_; }

 private:
  Glyph Render(uint32_t codepoint);

  std::shared_ptr<FtFace> face_;
  FT_Size size_ = nullptr;
  FontMetrics metrics_;
  double angle_ = 0;
  bool rotated_ = false;
  bool bold_ = false;
  bool italic_ = false;
  bool underline_ = false;
  int underlineOffset_ = 1;
  int underlineThickness_ = 1;
  std::unordered_map<uint32_t, Glyph> glyphs_;  // by CP932 code (one or two bytes)
};

}  // namespace platform::font_detail
