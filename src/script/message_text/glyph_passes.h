#pragma once
#include <cstdint>
#include <string_view>

#include "script/message_text/message_block.h"

struct Engine;

namespace message_text {

// Windows colour values (red in the low byte) of a style's passes: M the text colour, S the
// shadow colour, D the shadow darkened by 64 on every component (wrapping), H halfway from
// the shadow to the text colour.
struct GlyphColours {
  uint32_t text = 0;
  uint32_t shadow = 0;
  uint32_t dark = 0;
  uint32_t half = 0;
};
GlyphColours ColoursOf(const MessageBlock& block);

// The glyph styles 0 to 9.
inline constexpr int32_t kGlyphStyles = 10;

// Draws one glyph (one or two CP932 bytes) with the block's style, font, flags and size mode
// on the current drawing target: the pen is the top-left of a base-size line, larger and
// smaller glyphs share its baseline. A style outside 0-9 draws nothing.
void DrawGlyph(Engine& e, const MessageBlock& block, const MessageSettings& s, int64_t penX,
               int64_t penY, std::string_view glyph);

}  // namespace message_text
