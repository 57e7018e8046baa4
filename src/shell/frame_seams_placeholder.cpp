// Stand-ins for routines of layers that are not built yet: each does what the layer does
// when its device or file is absent.
#include "engine.h"
#include "shell/frame_seams.h"

namespace mo4D {
bool BeginScene(Engine&) { return false; }
void EndScene(Engine&) {}
void Clear(Engine&) {}
void SetColorKey(Engine&, float, float, float) {}
void SetViewport(Engine&, int, int, int, int) {}
void SetTextureFilter(Engine&, int, int) {}
void DrawScreenFade(Engine&, int, int, int, int, int) {}
int CreateFlat(Engine&) { return -1; }
}  // namespace mo4D
