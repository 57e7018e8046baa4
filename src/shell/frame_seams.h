#pragma once
#include <cstdint>

struct Engine;

// The routines of other layers that the start-up and running frames and the update passes
// call, declared here until their own layers provide them.

namespace mo4D {
// Begins the 3D scene; false without a device or when the device refuses.
bool BeginScene(Engine& e);
void EndScene(Engine& e);
void Clear(Engine& e);
void SetColorKey(Engine& e, float red, float green, float blue);
void SetViewport(Engine& e, int left, int top, int right, int bottom);
void SetTextureFilter(Engine& e, int min, int mag);
void DrawScreenFade(Engine& e, int left, int top, int right, int bottom, int strength);
// The screen-fade flat; -1 when it cannot be made.
int CreateFlat(Engine& e);
}  // namespace mo4D
