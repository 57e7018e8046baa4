#pragma once
#include <cstdint>

struct Engine;

// A colour-key mode applied to every image of the scene: both halves of the scene's image
// table in table order, then the work image, then the textures of the scene images without
// an alpha of their own, in scene-image order. Mode 0 keys colour 0, 1 each image's top-left
// pixel (the work image takes `given`), 2 the colour `given` (a Windows colour value, red in
// the low byte); any other mode changes nothing. The scene load applies the mode of its
// screen settings this way, the colour-key command its own.
void ApplyColorKeys(Engine& e, int32_t mode, int32_t given);
