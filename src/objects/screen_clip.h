#pragma once

struct Engine;

// Puts the clip rectangle back to the scene's screen rectangle (and, with 3D in use, the 3D
// viewport to the same rectangle): what cameras and map layers do after they have drawn.
void RestoreScreenClip(Engine& e);
