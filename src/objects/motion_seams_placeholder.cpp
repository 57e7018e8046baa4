// Stand-ins for routines other areas are building; removed when those land.
#include "engine.h"
#include "objects/motion_seams.h"

void EmitParticles(Engine&, int32_t) {}
