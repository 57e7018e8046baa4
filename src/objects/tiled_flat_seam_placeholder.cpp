// Stand-in until the 3D draw types land: no flat is drawn, so the software layer is.
#include "objects/tiled_flat_seam.h"

bool DrawTiledFlat(Engine&, int32_t, int32_t, bool, float) { return false; }
