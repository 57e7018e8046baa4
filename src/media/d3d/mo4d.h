#pragma once
#include <cstdint>

#include "media/d3d/d3d_state.h"

struct Engine;

// The 3D layer: a device over the back buffer that draws screen quads (the flats) textured,
// coloured and blended, with a depth buffer and a viewport.
namespace mo4D {

// Chooses the device, makes the depth buffer, picks the texture format and sets the fixed
// render states. 1 on success; 0 after a failure, shown with its own message.
int Init(Engine& e);
// Releases the flats, then the depth buffer and the device.
void Release(Engine& e);

// The 3D scene of one frame; false without a device or when the device refuses.
bool BeginScene(Engine& e);
void EndScene(Engine& e);
// Clears the viewport of the render target to the clear colour and the depth buffer to 1.
void Clear(Engine& e);
void SetClearColor(Engine& e, float red, float green, float blue);
void SetViewport(Engine& e, int left, int top, int right, int bottom);
void SetProjection(Engine& e, float nearZ, float farZ, float aspect, float fieldOfView);
void SetView(Engine& e);
void ComposeWorldMatrix(Engine& e, int flat);
void ResetWorldMatrix(Engine& e, int flat);
void SetAmbient(Engine& e, float red, float green, float blue);
// Filters: 1 point, 2 linear, other values leave the filter alone; a magnification of -1
// follows the minification.
void SetTextureFilter(Engine& e, int min, int mag);
void DisableFog(Engine& e);
// 1 Gouraud, 2 flat, 3 flat wireframe, 4 flat points.
void SetShadeMode(Engine& e, int mode);
// Blend modes: 1 opaque, 2 alpha, 3 additive, 4 darken by alpha, 5 invert, 6 multiply.
void SetBlendMode(Engine& e, int mode);
void SetAlphaBlendOff(Engine& e);
// 1: alpha from the texture alone; other: texture alpha times vertex alpha.
void SetAlphaOp(Engine& e, int mode);

// The colour key for textures, channels 0..1, as a texel of the chosen texture format.
void SetColorKey(Engine& e, float red, float green, float blue);
// Texture alpha from the colour key: key-coloured texels clear, all others opaque.
void ColorKeyToAlpha(Engine& e, int image);
// Texture alpha from a mask image of the texture's size; 0 when it cannot be copied.
int CopyMaskToAlpha(Engine& e, int texture, int mask);

// The flat's vertex buffer and index array (nothing when it has a buffer already).
void CreateVertexBuffer(Engine& e, int flat);
// Nested lock of the flat's vertex buffer: 1 when its memory is reachable.
int LockVertexBuffer(Engine& e, int flat, int flags);
void UnlockVertexBuffer(Engine& e, int flat);

// Brightens (strength > 0) or darkens a rectangle of the screen, strength -100..100.
void DrawScreenFade(Engine& e, int left, int top, int right, int bottom, int strength);

// The alpha texture format among the offered ones, in three passes: alpha and the display
// depth without a 4-bit alpha, then alpha at the display depth, then any alpha; -1 none.
int32_t ChooseTextureFormat(const std::vector<platform::PixelFormat>& formats, int depth);

// out = a x b; out may be a or b.
void MatrixMultiply(Matrix& out, const Matrix& a, const Matrix& b);

// Flats. Every setter keeps its floats and rewrites the vertices when the buffer locks.
void DrawFlat(Engine& e, int flat);
void DrawFlatBlended(Engine& e, int flat, int mode);
// Corners in the order top-left, top-right, bottom-left, bottom-right.
void SetQuadPositions(Engine& e, int flat, float x1, float y1, float x2, float y2, float x3,
                      float y3, float x4, float y4);
void SetQuadSourceRect(Engine& e, int flat, float left, float top, float right, float bottom);
void SetQuadAlpha(Engine& e, int flat, float alpha);
void SetQuadColor(Engine& e, int flat, float red, float green, float blue);
void SetQuadColorTopLeft(Engine& e, int flat, float red, float green, float blue);
void SetQuadColorTopRight(Engine& e, int flat, float red, float green, float blue);
void SetQuadColorBottomLeft(Engine& e, int flat, float red, float green, float blue);
void SetQuadColorBottomRight(Engine& e, int flat, float red, float green, float blue);
void SetQuadUV(Engine& e, int flat, float u1, float v1, float u2, float v2, float u3, float v3,
               float u4, float v4);
// rhw of vertices 0, 1, 2, 3.
void SetQuadRhw(Engine& e, int flat, float r0, float r1, float r2, float r3);
void DrawQuad(Engine& e, float x, float y, int flat, float left, float top, float right,
              float bottom);
void DrawQuadSized(Engine& e, float x, float y, int flat, float left, float top, float right,
                   float bottom, float w, float h);
// Turned by `angle` radians about the centre of x, y, w, h; flip 1 mirrors horizontally,
// 2 vertically, 3 both.
void DrawQuadRotated(Engine& e, float x, float y, float angle, int flat, float left, float top,
                     float right, float bottom, float w, float h, int flip);

// The flat at a number, when it is a quad in use; nullptr otherwise.
Flat* QuadFlat(Engine& e, int flat);

}  // namespace mo4D
