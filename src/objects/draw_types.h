#pragma once
#include <cstdint>

struct Engine;

// The draw types that put a sprite's frame on the screen with blits, raster effects, line
// primitives and bitmap fonts. Each takes the object number and reports nothing; X and Y
// below are dXdwpos and dYdwpos truncated toward zero.

// The frame rectangle of the plain image at (X, Y), keyed or opaque.
void DrawKeyed(Engine& e, int32_t object);
void DrawOpaque(Engine& e, int32_t object);
// As DrawKeyed on frames with the half-frame flag set (A) or clear (B).
void DrawKeyedHalfA(Engine& e, int32_t object);
void DrawKeyedHalfB(Engine& e, int32_t object);

// The working copy's frame stretched to dSXsiz x dSYsiz through the work image, centred on
// the cell.
void DrawStretchKeyed(Engine& e, int32_t object);
void DrawStretchOpaque(Engine& e, int32_t object);
void DrawStretchKeyedHalfA(Engine& e, int32_t object);
void DrawStretchKeyedHalfB(Engine& e, int32_t object);

// Raster effects; the object keeps their phase.
void DrawWave(Engine& e, int32_t object);
void DrawTile(Engine& e, int32_t object);
void DrawRoll(Engine& e, int32_t object);
void DrawLineRepeat(Engine& e, int32_t object);
void DrawLineSkip(Engine& e, int32_t object);
void DrawJitter(Engine& e, int32_t object);

// l0 in decimal from a digit sheet, right-aligned at X.
void DrawNumber(Engine& e, int32_t object);
// Parts of the frame revealed by mode dDwType and progress dDwSize.
void DrawWipe(Engine& e, int32_t object);

// The diagnostic overlay: box, hit rectangle and circle, centre cross and a label.
void DrawDebugBox16(Engine& e, int32_t object);
void DrawDebugBox32(Engine& e, int32_t object);
// The label as a format through a grid-font image.
void DrawFontText(Engine& e, int32_t object);
