#pragma once
#include <cstdint>
#include <functional>

#include "platform/display/surface.h"

struct Engine;

namespace moDraw {

// Sets the clip rectangle of every blit, raster effect and software primitive (right and
// bottom exclusive), kept inside the back buffer.
void SetClip(Engine& e, int left, int top, int right, int bottom);

// Every blit takes a source image object and a source rectangle (right, bottom exclusive),
// clipped against the clip rectangle whatever the target.
void BltKeyed(Engine& e, int x, int y, int object, int left, int top, int right, int bottom);
void BltKeyedTo(Engine& e, int target, int x, int y, int object, int left, int top, int right,
                int bottom);
void BltOpaque(Engine& e, int x, int y, int object, int left, int top, int right, int bottom);
void BltOpaqueTo(Engine& e, int target, int x, int y, int object, int left, int top, int right,
                 int bottom);
// Every n-th source line repeated n times (n below 1 counts as 1).
void BltLineRepeat(Engine& e, int x, int y, int n, int object, int left, int top, int right,
                   int bottom);
// Opaque, scaled onto w x h at x, y.
void BltStretch(Engine& e, int x, int y, int object, int left, int top, int right, int bottom,
                int w, int h);
// Every n-th line (n > 0), random gaps (n < 0), nothing (n = 0).
void BltLineSkip(Engine& e, int x, int y, int n, int object, int left, int top, int right,
                 int bottom);
// Each line shifted by a random amount in -amp .. amp - 1.
void BltLineJitter(Engine& e, int x, int y, int amp, int object, int left, int top, int right,
                   int bottom);
// The blit of a surface outside the image table (a private block), clipped the same way.
void BlitSurface(Engine& e, platform::Surface* target, int64_t x, int64_t y,
                 const platform::Surface* src, int64_t left, int64_t top, int64_t right,
                 int64_t bottom, bool keyed);
// The rows of [top, bottom) that exist in the object's picture; false when none do. The line
// effects walk only these: lines outside the picture could never be drawn.
bool SourceRows(Engine& e, int object, int64_t top, int64_t bottom, int64_t& first, int64_t& end);
// The jitter of lines top .. bottom - 1 (amplitude above 0): one random shift in
// -amplitude .. amplitude - 1 drawn for every line, and `draw` called for the lines the picture
// has. The lines it lacks still take their numbers from the generator, without a walk.
void ForEachJitterLine(Engine& e, int object, int64_t top, int64_t bottom, int amplitude,
                       const std::function<void(int64_t line, int64_t shift)>& draw);

// Copies a rectangle of the drawing target into the object.
void Capture(Engine& e, int object, int left, int top, int right, int bottom);

}  // namespace moDraw

// The clip rectangle of a camera, layer, emitter or drawing command: the rectangle kept inside
// the scene's screen rectangle.
void SetScreenClip(Engine& e, int left, int top, int right, int bottom);
