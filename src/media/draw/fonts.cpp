#include "engine.h"
#include "media/draw/mo_draw.h"

namespace moDraw {
// The font-face list belongs to the text layer; the display only starts and ends it.
void InitFonts(Engine&) {}
void ReleaseFonts(Engine&) {}
}  // namespace moDraw
