#pragma once
// The working set of one chunk of a span, passed from stage to stage of the span loops.
#include <cstddef>
#include <cstdint>

#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

inline constexpr int kChunk = 128;  // pixels; a multiple of 8

struct alignas(16) Chunk {
  // The source colour before modulation (the texel, or white), 0..255 a channel.
  uint16_t a[kChunk], r[kChunk], g[kChunk], b[kChunk];
  // The diffuse colour as whole 0..255 factors, and the specular colour to add (-256..256).
  uint16_t ma[kChunk], mr[kChunk], mg[kChunk], mb[kChunk];
  int16_t sr[kChunk], sg[kChunk], sb[kChunk];
  // The colour that is blended with the target.
  uint16_t oa[kChunk], or_[kChunk], og[kChunk], ob[kChunk];
  // 0xFF where the pixel passed the depth test.
  uint8_t mask[kChunk];
  // Texture taps: byte offsets of the four texels (point sampling uses the first) and the
  // weights of the right column and the lower row.
  ptrdiff_t t00[kChunk], t10[kChunk], t01[kChunk], t11[kChunk];
  uint16_t wx[kChunk], wy[kChunk];
  // The dither thresholds of eight pixels of this row, by the first one's column modulo 4.
  uint16_t dither[4][8];
  // One colour blended with a destination factor of one: what it adds to each byte of a
  // 32-bit target pixel (b, g, r, 0, four times).
  alignas(16) uint8_t oneAdd[16];
  int x = 0;               // the chunk's first column
  uint32_t alphaKeep = 0;  // 0xFF000000 when the target keeps alpha, else 0
};

// The stages, chosen once per triangle.
SpanDrawer::CoordFn ChooseCoords(const SpanTriangle& t);
SpanDrawer::GatherFn ChooseGather(const SpanTriangle& t);
SpanDrawer::ModulateFn ChooseModulate(const SpanTriangle& t);
// `masked`: pixels whose mask is 0 (failed the depth test) are left as they are.
SpanDrawer::WriteFn ChooseWrite(const SpanTriangle& t, bool masked);
// The same for a chunk whose every pixel has the colour of its first.
SpanDrawer::WriteFn ChooseWriteOne(const SpanTriangle& t, bool masked);

}  // namespace platform::raster
