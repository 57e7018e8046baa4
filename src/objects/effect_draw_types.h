#pragma once
#include <cstdint>

struct Engine;

// The draw types that blend, rotate or zoom a sprite in software, as 16-bit and 32-bit twins
// that differ only in the effect blits they call. Each takes the object number and reports
// nothing; X and Y below are dXdwpos and dYdwpos truncated toward zero, the blend strength
// dBlend is a percentage.

// The cell under the sprite captured into the work image, the working copy's frame blended
// onto it there, and the cell copied back to (X, Y): alpha, 50 %, additive with the factor,
// additive.
void DrawAlpha16(Engine& e, int32_t object);
void DrawAlpha32(Engine& e, int32_t object);
void DrawHalf16(Engine& e, int32_t object);
void DrawHalf32(Engine& e, int32_t object);
void DrawAddScaled16(Engine& e, int32_t object);
void DrawAddScaled32(Engine& e, int32_t object);
void DrawAdd16(Engine& e, int32_t object);
void DrawAdd32(Engine& e, int32_t object);

// The working copy's frame stretched to dSXsiz x dSYsiz through the work image and blended
// onto the screen centred on the cell.
void DrawStretchHalf16(Engine& e, int32_t object);
void DrawStretchHalf32(Engine& e, int32_t object);
void DrawStretchAdd16(Engine& e, int32_t object);
void DrawStretchAdd32(Engine& e, int32_t object);
void DrawStretchAlpha16(Engine& e, int32_t object);
void DrawStretchAlpha32(Engine& e, int32_t object);
void DrawStretchAddScaled16(Engine& e, int32_t object);
void DrawStretchAddScaled32(Engine& e, int32_t object);

// The working copy's frame turned clockwise by dAngle about the cell's centre; the zooming
// ones shrink it by dZoom percent about that centre, the last two blending as well.
void DrawRotated16(Engine& e, int32_t object);
void DrawRotated32(Engine& e, int32_t object);
void DrawRotZoom16(Engine& e, int32_t object);
void DrawRotZoom32(Engine& e, int32_t object);
void DrawRotZoomAlpha16(Engine& e, int32_t object);
void DrawRotZoomAlpha32(Engine& e, int32_t object);
void DrawRotZoomAdd16(Engine& e, int32_t object);
void DrawRotZoomAdd32(Engine& e, int32_t object);

// The number display with every cell alpha-blended (DrawNumber) or added with the factor
// (DrawNumberB).
void DrawNumber16(Engine& e, int32_t object);
void DrawNumber32(Engine& e, int32_t object);
void DrawNumberB16(Engine& e, int32_t object);
void DrawNumberB32(Engine& e, int32_t object);

// Full-screen layers: the frame tiled over the cleared work image, then put on the screen
// with a wave, a jitter, an alpha blend or an additive blend with the factor.
void DrawTileWave(Engine& e, int32_t object);
void DrawTileJitter(Engine& e, int32_t object);
void DrawTileAlpha16(Engine& e, int32_t object);
void DrawTileAlpha32(Engine& e, int32_t object);
void DrawTileAddScaled16(Engine& e, int32_t object);
void DrawTileAddScaled32(Engine& e, int32_t object);
