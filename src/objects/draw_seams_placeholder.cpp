// Stand-ins for routines other areas are building; removed when those land.
#include "engine.h"
#include "objects/draw_seams.h"

namespace moDraw {

// Both locks report failure, so a caller that tests the result skips its per-pixel writes and the
// line and ellipse calls that need a locked buffer.
int LockBackBuffer16(Engine&) { return 0; }
int LockBackBuffer32(Engine&) { return 0; }
void UnlockBackBuffer(Engine&) {}
int DrawLine16(Engine&, int, int, int, int, uint32_t, int) { return 0; }
int DrawLine32(Engine&, int, int, int, int, uint32_t, int) { return 0; }
int DrawEllipse16(Engine&, int, int, int, int, uint32_t, int) { return 0; }
int DrawEllipse32(Engine&, int, int, int, int, uint32_t, int) { return 0; }
// Both text calls leave the format and its arguments unread.
void SysFontPrint(Engine&, int, int, std::string_view, std::span<const int32_t>) {}
void FontPrint(Engine&, int, int, int, int, int, int, int, std::string_view,
               std::span<const int32_t>) {}

}  // namespace moDraw
