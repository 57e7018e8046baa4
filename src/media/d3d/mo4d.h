#pragma once

struct Engine;

// The 3D layer.
namespace mo4D {

int Init(Engine& e);
void Release(Engine& e);

// Texture alpha from a mask image of the texture's size; 0 when it cannot be copied.
int CopyMaskToAlpha(Engine& e, int texture, int mask);
// Texture alpha from the colour key: key-coloured texels clear, all others opaque.
void ColorKeyToAlpha(Engine& e, int image);

}  // namespace mo4D
