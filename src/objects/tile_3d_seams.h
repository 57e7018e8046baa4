#pragma once

struct Engine;

// The 3D layer's quad calls that the zoomed tile layers make, declared here until the 3D
// layer provides them; until then they draw nothing.
namespace mo4D {
// The render states of blend mode `mode`: blending enabled when the device supports the
// mode, and the mode's source and destination factors.
void SetBlendMode(Engine& e, int mode);
// All four vertex alphas of a flat.
void SetQuadAlpha(Engine& e, int flat, float alpha);
// Places the flat at x, y with size w x h, textured from the source rectangle in texels.
void DrawQuadSized(Engine& e, float x, float y, int flat, float left, float top, float right,
                   float bottom, float w, float h);
}  // namespace mo4D
