#pragma once
// Writes of spans of one colour (untextured triangles of one diffuse and specular colour, the
// screen fade among them), 256 bits a step where the processor has the wide integer unit.
#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

// The wide writer for the triangle's one colour (`masked`: pixels whose mask is 0 are left as
// they are), or nullptr without the wide unit.
SpanDrawer::WriteFn ChooseWriteOneWide(const SpanTriangle& t, bool masked);

// A writer of one colour for unmasked spans of any length (the colour taken from the chunk's
// first pixel), or nullptr where only chunk-long writes exist.
SpanDrawer::WriteFn ChooseWriteOneSpan(const SpanTriangle& t);

bool HasWideUnit();
// Lets the tests hold the SSE2 loops to the same pixels on a processor with the wide unit.
void AllowWideUnit(bool allow);

}  // namespace platform::raster
