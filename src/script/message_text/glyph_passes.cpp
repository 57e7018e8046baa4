/*
 * Draws a glyph by painting it once for each pass of its style, each pass with its own colour and
 * offset, so shadows, outlines and thick strokes are all built from repeated text output. Style,
 * size, font and colours are read from the block again for every glyph, so a change made between
 * two glyphs applies from the next one.
 */
#include "script/message_text/glyph_passes.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/fonts.h"

namespace message_text {

namespace {

enum PassColour : uint8_t { M, S, D, H };

struct Pass {
  PassColour colour;
  // Offsets go right and down from the pen, never left or up, so an outlined style such as 2 puts
  // its text at (1, 1) inside the ring.
  int8_t dx, dy;
};

// Every style's passes in drawing order; shadows and outlines first, the text on top.
struct Style {
  // Unlisted entries are zero, which reads as a text pass at (0, 0); `count` must therefore match
  // the entries listed.
  std::array<Pass, 16> passes;
  size_t count;
};

// clang-format off
constexpr std::array<Style, kGlyphStyles> kStyles = {{
    /* 0 */ {{{{M, 0, 0}}}, 1},
    /* 1 */ {{{{S, 1, 1}, {M, 0, 0}}}, 2},
    /* 2 */ {{{{S, 0, 0}, {S, 1, 0}, {S, 2, 0}, {S, 0, 1}, {S, 2, 1}, {S, 0, 2}, {S, 1, 2}, {S, 2, 2},
               {M, 1, 1}}}, 9},
    /* 3 */ {{{{S, 0, 1}, {M, 0, 0}}}, 2},
    /* 4 */ {{{{S, 0, 0}, {S, 1, 0}, {S, 2, 0}, {S, 0, 1}, {S, 2, 1}, {S, 0, 2}, {S, 1, 2}, {D, 2, 2},
               {M, 1, 1}}}, 9},
    /* 5 */ {{{{S, 1, 0}, {S, 2, 0}, {S, 0, 1}, {S, 2, 1}, {S, 0, 2}, {S, 1, 2}, {S, 2, 2}, {D, 0, 0},
               {M, 1, 1}}}, 9},
    /* 6 */ {{{{M, 0, 0}, {M, 1, 0}, {M, 2, 0}}}, 3},
    /* 7 */ {{{{S, 1, 1}, {S, 2, 1}, {S, 3, 1}, {M, 0, 0}, {M, 1, 0}, {M, 2, 0}}}, 6},
    /* 8 */ {{{{S, 0, 0}, {S, 1, 0}, {S, 2, 0}, {S, 3, 0}, {S, 4, 0}, {S, 0, 1}, {S, 4, 1}, {S, 0, 2},
               {S, 1, 2}, {S, 2, 2}, {S, 3, 2}, {S, 4, 2}, {M, 1, 1}, {M, 2, 1}, {M, 3, 1}}}, 15},
    /* 9 */ {{{{S, 2, 2}, {H, 1, 1}, {M, 0, 0}}}, 3},
}};
// clang-format on

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  // Only the low byte of a component counts: 256 becomes 0 and -1 becomes 255.
  return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}

uint32_t Component(uint32_t colour, int k) { return (colour >> (8 * k)) & 0xFF; }

uint32_t Colour(const GlyphColours& c, PassColour p) {
  switch (p) {
    case S:
      return c.shadow;
    case D:
      return c.dark;
    case H:
      return c.half;
    default:
      return c.text;
  }
}

// Selects the font of the block: a scene font by its face name, else a style number.
void CreateFont(Engine& e, const MessageBlock& block, int32_t size) {
  int32_t font = block.Get(msgFont);
  int bold = block.Get(msgBold), italic = block.Get(msgItalic);
  int underline = block.Get(msgUnderline);
  const SceneData& s = e.scene;
  // Font 0 or 1, as set by "%fM" and "%fG", is thus a scene face when the list is long enough and
  // a style number otherwise.
  if (font >= 0 && size_t(font) < s.FontNameList.size()) {
    int32_t record = s.FontNameList[size_t(font)];
    std::string face;
    if (record >= 0 && size_t(record) < s.SceneTable.size())
      face = s.SceneTable[size_t(record)].Text();
    moDraw::CreateFontByName(e, face, size, 0, bold, italic, underline);
  } else {
    moDraw::CreateFontByStyle(e, font, size, 0, bold, italic, underline);
  }
}

}  // namespace

GlyphColours ColoursOf(const MessageBlock& block) {
  GlyphColours c;
  c.text =
      Rgb(uint32_t(block.Get(msgRed)), uint32_t(block.Get(msgGreen)), uint32_t(block.Get(msgBlue)));
  c.shadow = Rgb(uint32_t(block.Get(msgShadowRed)), uint32_t(block.Get(msgShadowGreen)),
                 uint32_t(block.Get(msgShadowBlue)));
  uint32_t dark[3], half[3];
  for (int k = 0; k < 3; ++k) {
    int32_t m = int32_t(Component(c.text, k)), s = int32_t(Component(c.shadow, k));
    // A shadow component of 16 wraps to 208, while 100 gives 36.
    dark[k] = uint32_t(s - 64) & 0xFF;
    // The signed difference lets the text be darker than the shadow: text 16 on shadow 255 gives
    // -120 + 255 = 135.
    half[k] = uint32_t(((m - s) >> 1) + s) & 0xFF;
  }
  c.dark = Rgb(dark[0], dark[1], dark[2]);
  c.half = Rgb(half[0], half[1], half[2]);
  return c;
}

void DrawGlyph(Engine& e, const MessageBlock& block, const MessageSettings& s, int64_t penX,
               int64_t penY, std::string_view glyph) {
  int32_t style = block.Get(msgStyle);
  // Leaving before the font is created means there is nothing to release, and the table index
  // below stays in range.
  if (style < 0 || style >= kGlyphStyles) return;
  int32_t mode = block.Get(msgSizeMode);
  int32_t size = s.SizeOf(mode);
  // With base size 24 and the pen at 100, a glyph of size 48 starts at 76 and one of size 12 at
  // 112; both end at 124.
  int64_t y = mode == 1 || mode == 2 ? penY - size + s.baseSize : penY;
  GlyphColours colours = ColoursOf(block);
  CreateFont(e, block, size);
  const Style& st = kStyles[size_t(style)];
  for (size_t p = 0; p < st.count; ++p) {
    const Pass& pass = st.passes[p];
    moDraw::SetTextColors(e, Colour(colours, pass.colour), 0, 1);
    moDraw::DrawTextAt(e, SaturateToInt32(penX + pass.dx), SaturateToInt32(y + pass.dy), glyph);
  }
  // Pairs with CreateFont above, so an early exit added to the loop would have to release the font
  // as well.
  moDraw::ReleaseFont(e);
}

}  // namespace message_text
