#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace platform {

// Text the way the desktop's font layer draws it, over FreeType and fontconfig: fonts
// described as GDI describes them, CP932 text (decoded only here, to draw it), monochrome
// glyphs drawn straight into a caller's pixels, and the line layout of DrawText.

// Pixels to draw text into: 16-bit 5-6-5 or 32-bit X8R8G8B8, rows `pitch` bytes apart. A
// target without pixels only measures.
struct TextTarget {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
};

// A font as a GDI font description asks for it.
struct FontRequest {
  std::string face;    // CP932 bytes; empty: the Gothic face
  int height = 0;      // > 0 cell height, < 0 character height, 0 the default size
  int escapement = 0;  // baseline angle in tenths of a degree, counterclockwise
  int weight = 0;      // 0 the default (normal), 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  uint8_t charset = 128;
};

// Cell metrics in pixels: height = ascent + descent; the character height is height -
// internalLeading.
struct FontMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
};

// The cell height a request with height 0 gets.
inline constexpr int kDefaultFontHeight = 16;

// One created font (face, size and style); shared, cheap to keep.
class Font {
 public:
  virtual ~Font() = default;
  virtual const FontMetrics& Metrics() const = 0;
  // Advance of the CP932 text along its baseline, in pixels.
  virtual int TextWidth(std::string_view cp932) = 0;
};

// An installed face as the font enumeration lists it.
struct InstalledFace {
  std::string name;     // CP932 bytes
  uint8_t charset = 0;  // 128 Japanese, 2 symbol, 0 any other
};

// Finds faces and creates fonts; faces, sizes and glyphs are cached, since the message text
// creates a font for every glyph it draws.
class FontSystem {
 public:
  FontSystem();
  ~FontSystem();
  FontSystem(const FontSystem&) = delete;
  FontSystem& operator=(const FontSystem&) = delete;

  // Every face comes from this one file from now on (tests use the font file they bring).
  void UseFontFile(const std::filesystem::path& file);

  // The installed faces: each family under each of its names, and the names of the
  // desktop's Japanese faces that map to them ("ＭＳ ゴシック", "MS Mincho", ...).
  std::vector<InstalledFace> InstalledFaces();
  // The font file a face name resolves to: known Japanese names and the empty name to the
  // installed Gothic or Mincho face (IPAGothic and IPAMincho first), installed family names
  // to their family, anything else to the Gothic face. Empty when no font is installed.
  std::filesystem::path ResolveFace(std::string_view faceCp932);
  // A font for the request; null only when no font file can be opened at all.
  std::shared_ptr<Font> CreateFont(const FontRequest& request);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// DrawText format bits.
enum DrawTextFormat : uint32_t {
  kDtLeft = 0x000,
  kDtCenter = 0x001,
  kDtRight = 0x002,
  kDtWordBreak = 0x010,
  kDtNoClip = 0x100,
  kDtCalcRect = 0x400,
  kDtNoPrefix = 0x800,  // accepted; '&' is never treated as a prefix
};

// The text state of a device context on one target: the selected font, the text and
// background colours (Windows colour values, red in the low byte) and the background mode.
class TextCanvas {
 public:
  explicit TextCanvas(const TextTarget& target) : target_(target) {}

  void SelectFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
  const std::shared_ptr<Font>& SelectedFont() const { return font_; }
  void SetTextColor(uint32_t colour) { textColour_ = colour; }
  void SetBkColor(uint32_t colour) { bkColour_ = colour; }
  void SetBkTransparent(bool transparent) { transparent_ = transparent; }

  // The text with the cell's top-left corner at (x, y), on one line; clipped to the target.
  void TextOut(int x, int y, std::string_view cp932);
  // The text laid out in the rectangle by `format` (alignment, word breaking, clipping to
  // the rectangle unless kDtNoClip). With kDtCalcRect nothing is drawn: the rectangle
  // becomes the text's extent (its right edge bounds the widest line, which may be wider
  // than it was when a word does not fit). Returns the height of the text.
  int DrawText(std::string_view cp932, Rect& rect, uint32_t format);

 private:
  void DrawLine(int x, int y, std::string_view cp932, const Rect& clip);

  TextTarget target_;
  std::shared_ptr<Font> font_;
  uint32_t textColour_ = 0x000000;
  uint32_t bkColour_ = 0xFFFFFF;
  bool transparent_ = false;
};

// A line of laid-out text: bytes [begin, end) of the text, and its width without the
// spaces a word break leaves hanging at its end.
struct TextLine {
  size_t begin = 0;
  size_t end = 0;
  int width = 0;
};

// Splits CP932 text into lines as DrawText does: at CR, LF and CR LF, and with word
// breaking also before a word or a double-byte character that would pass `maxWidth`. A word
// wider than the line stays whole on its own line; spaces at a break hang on the line
// before it. `advance` gives the width of one character (one or two bytes).
std::vector<TextLine> BreakTextLines(std::string_view cp932, int maxWidth, bool wordBreak,
                                     const std::function<int(std::string_view)>& advance);

// The byte length of the CP932 character at the start of `s` (1 or 2).
inline size_t Cp932CharLength(std::string_view s) {
  if (s.size() < 2) return s.empty() ? 0 : 1;
  uint8_t c = static_cast<uint8_t>(s[0]);
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
}

}  // namespace platform
