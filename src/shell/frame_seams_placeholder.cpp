// Stand-ins for routines of layers that are not built yet: each does what the layer does
// when its device or file is absent.
#include "engine.h"
#include "shell/frame_seams.h"

int SaveState(Engine&, const char*) { return 0; }
int LoadState(Engine&, const char*) { return 0; }
