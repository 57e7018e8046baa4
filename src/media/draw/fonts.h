#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/font.h"

struct Engine;

// Desktop-font text on the drawing target: one font at a time is created, selected into
// the current `BackSurface`, used by any number of colour and text calls, and released
// again, all while `BackSurface` stays the same surface. Text is CP932 bytes.
namespace moDraw {

inline constexpr const char* kMinchoStyleFace = "標準明朝";      // style 0 (UTF-8 here)
inline constexpr const char* kGothicStyleFace = "標準ゴシック";  // style 1 and the fallback

// One enumerated face into the installed-font list; 0 (stop) once the list is full.
int EnumFontProc(Engine& e, const platform::InstalledFace& face);

// Style 0 the Mincho face, 1 the Gothic face, any other the face of the previous creation.
// Height in pixels (positive: the cell), angle in degrees, bold 1 bold, 0 normal, any other
// the default weight.
void CreateFontByStyle(Engine& e, int style, int height, int angle, int bold, int italic,
                       int underline);
// The same for a face name (CP932); a name not in the installed-font list becomes the Gothic
// face.
void CreateFontByName(Engine& e, const std::string& face, int height, int angle, int bold,
                      int italic, int underline);
void ReleaseFont(Engine& e);

// Text and background colours (0x00BBGGRR), remembered; transparent not 0: no background.
void SetTextColors(Engine& e, uint32_t colour, uint32_t background, int transparent);
// The whole text on one line, the cell's top-left corner at (x, y).
void DrawTextAt(Engine& e, int x, int y, std::string_view text);
// The text word-broken in the rectangle: align 0 left, 1 centred, 2 right; others nothing.
void DrawTextInRect(Engine& e, int left, int top, int right, int bottom, std::string_view text,
                    int align);
// The height the text takes word-broken in the rectangle, as DrawTextInRect would lay it
// out; nothing is drawn. 0 without a font on the drawing target.
int MeasureTextInRect(Engine& e, int left, int top, int right, int bottom, std::string_view text);

}  // namespace moDraw
