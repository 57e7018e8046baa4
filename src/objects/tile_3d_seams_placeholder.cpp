/*
 * Empty bodies: the calls return without drawing or changing any state.
 */
#include "objects/tile_3d_seams.h"

namespace mo4D {
void SetBlendMode(Engine&, int) {}
void SetQuadAlpha(Engine&, int, float) {}
void DrawQuadSized(Engine&, float, float, int, float, float, float, float, float, float) {}
}  // namespace mo4D
