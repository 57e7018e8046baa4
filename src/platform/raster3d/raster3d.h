#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/surface.h"
#include "platform/raster3d/raster3d_depth_row.h"
#include "platform/window/window.h"

namespace platform {

namespace raster {
struct SpanTriangle;
}  // namespace raster

// One pre-transformed vertex: screen position, depth 0..1, reciprocal of w, diffuse and
// specular colours as 0xAARRGGBB, texture coordinates. 32 bytes, the layout the flats keep.
struct Vertex3D {
  float x = 0, y = 0, z = 0, rhw = 1;
  uint32_t diffuse = 0xFFFFFFFF;
  uint32_t specular = 0xFF000000;
  float u = 0, v = 0;
};
static_assert(sizeof(Vertex3D) == 32);
// (u and v side by side: a rectangle compares them as one word.)
static_assert(offsetof(Vertex3D, diffuse) == 16 && offsetof(Vertex3D, u) == 24 &&
              offsetof(Vertex3D, v) == 28);

enum class BlendFactor : uint8_t { Zero, One, SrcAlpha, InvSrcAlpha, DestColor, InvDestColor };
enum class TextureFilter : uint8_t { Point, Linear };
enum class FillMode : uint8_t { Solid, Wireframe, Points };

// Everything a draw call depends on besides its vertices and texture.
struct RasterState {
  bool alphaBlend = false;
  BlendFactor srcBlend = BlendFactor::One;
  BlendFactor dstBlend = BlendFactor::Zero;
  TextureFilter minFilter = TextureFilter::Linear;
  TextureFilter magFilter = TextureFilter::Linear;
  // Alpha from the texture alone; otherwise texture alpha times diffuse alpha.
  bool textureAlphaOnly = false;
  bool gouraud = true;  // else every triangle takes its first vertex's colours
  FillMode fill = FillMode::Solid;
  bool zTest = true;  // less-or-equal, writing the depth of every drawn pixel
  bool specular = true;
  bool perspective = true;  // texture coordinates interpolated through rhw
  bool cullCounterClockwise = true;
  Rect viewport{0, 0, 1 << 30, 1 << 30};
  // Ordered 4 x 4 dithering of what is written to 16-bit targets; 32-bit targets ignore it.
  bool dither = false;
};

// A software rasterizer of screen-space triangles into a 16-bit 5-6-5 or 32-bit surface,
// with its own depth buffer. Its arithmetic is fixed point, the same bits on every compiler
// and processor:
// - Corners are snapped to 1/16 pixel (rounded half away from zero). Pixel centres lie on
//   whole coordinates; a pixel belongs to a triangle when its centre is inside, or on a top or
//   left edge, so triangles that share an edge cover each pixel once.
// - Every attribute is a plane A00 + x * Ax + y * Ay over whole pixels, three int64 in the
//   attribute's unit, found exactly from the snapped corners and rounded once (to nearest,
//   ties away from zero): triangles in one plane (a quad's halves) get the same integers, and
//   stepping along a row gives the bits of evaluating anywhere. Units: depth x 2^24 (z first
//   limited to +-2^15; a pixel's depth is float(Z) x 2^-24), colour channels x 2^16 (a pixel's
//   channel (C + 2^15) >> 16, limited to 0..255), texture positions in texels x 2^16.
// - Texture positions are such planes where the corners share one rhw (every flat's 0.99) or
//   perspective is off. Otherwise q = rhw, u x q and v x q are double planes, evaluated at each
//   pixel as base + dx x + dy y, and the position is floor(u q / q x size x 2^16). Minified
//   (more than one texel a pixel) takes the min filter.
// - Point sampling reads the texel (U >> 16, V >> 16). Linear sampling takes U' = U - 2^15
//   (V' likewise): columns U' >> 16 and the next, weight wx = (U' >> 8) & 255 of the right
//   one, rows likewise, each channel ((c00 (256 - wx) + c10 wx) (256 - wy) + (c01 (256 - wx) +
//   c11 wx) wy + 32768) >> 16. Texels wrap: column i is i mod the width, row i mod the height.
// - Texels: 5-6-5, 4-4-4-4, 1-5-5-5, x-8-8-8, 8-8-8-8, narrow channels widened by repeating
//   their bits; formats without alpha opaque.
// - Colours are 8-bit channels: the texel (white without a texture) times the diffuse colour
//   divided by 255 and truncated (alpha the texel's alone where texture alpha alone counts),
//   plus the specular colour on r, g, b limited to 255, then blended with the target by the
//   state's factors, (source x factor + target x factor + 127) / 255, limited to 255, the
//   target's alpha kept; without blending alpha is 255. 32-bit targets without alpha get 0 in
//   their top byte; 16-bit targets take each channel's top bits, or an ordered 4 x 4 dither
//   when asked.
// - Points and lines interpolate their corners in double and take the same units per point.
// The tests hold every fast path to a plain per-pixel loop of this arithmetic, bit for bit.
// Triangles reaching beyond the target are clipped, never written out of bounds; non-finite
// vertices, and vertices more than 1e12 pixels away (too far to cut precisely), drop their
// triangle.
class Raster3D {
 public:
  Raster3D(int width, int height);
  // The rows' descriptions point into the rasterizer's own marks.
  Raster3D(const Raster3D&) = delete;
  Raster3D& operator=(const Raster3D&) = delete;
  Raster3D(Raster3D&&) = default;
  Raster3D& operator=(Raster3D&&) = default;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Fills `area` (clipped to the target and the depth buffer) with a colour and a depth.
  void Clear(Surface& target, const Rect& area, uint32_t argb, float depth);
  // Draws an indexed triangle list; indices past the vertices drop their triangle. Returns
  // the number of triangles that reached the rasterizer.
  size_t DrawIndexed(Surface& target, const Vertex3D* vertices, size_t vertexCount,
                     const uint16_t* indices, size_t indexCount, const Surface* texture,
                     const RasterState& state);

  // The depth buffer's value at x, y (1 outside).
  float Depth(int x, int y) const;

 private:
  struct Corner;
  struct Walk;
  // A triangle as the state fills it: its corners as points, its edges as lines, or solid, cut
  // to the guard band first where it reaches beyond.
  void Triangle(Surface& target, const Corner* c, const Surface* texture, const RasterState& state);
  // Two triangles inside the guard band, drawn row by row together.
  void TrianglePair(Surface& target, const Corner* c, const Corner* const* d,
                    const Surface* texture, const RasterState& state);
  // The two triangles at `indices` (six) when they are the halves of an axis-aligned
  // rectangle of one depth, one colour and one rhw whose texture positions lie in one plane
  // (most flats): its planes found from its four corners directly, the integers the general
  // set-up gives, and its pixels drawn. False, with nothing drawn, for any other pair.
  bool UprightRectangle(Surface& target, const Vertex3D* vertices, size_t vertexCount,
                        const uint16_t* indices, const Surface* texture, const RasterState& state,
                        int tw, int th);
  // Gives a triangle set up for drawing the state's blend, depth and dither settings and this
  // rasterizer's depth buffer.
  void TakeStates(raster::SpanTriangle& t, const RasterState& state);
  // Asks for the rows' depth descriptions (and their marks near `left`) of rows top..bottom.
  void PrefetchRows(float top, float bottom, float left) const;
  // Sets up a triangle inside the guard band for drawing; false when nothing of it shows.
  // `like`: a triangle set up before for the same target, texture and state, whose part of
  // the set-up this one takes (and its planes, where they are this one's exactly).
  bool Prepare(Surface& target, const Corner& a, const Corner& b, const Corner& c,
               const Surface* texture, const RasterState& state, Walk& walk,
               const Walk* like = nullptr);
  // The pixels a draw may reach: the viewport within the target and the depth buffer.
  Rect DrawArea(const Surface& target, const RasterState& state) const {
    return {std::max(state.viewport.left, 0), std::max(state.viewport.top, 0),
            std::min({state.viewport.right, target.Width(), width_}),
            std::min({state.viewport.bottom, target.Height(), height_})};
  }
  // The pixels a triangle of snapped corners X, Y may cover, within the target and the
  // viewport; false when none.
  bool PixelBounds(const Surface& target, const RasterState& state, const int64_t* X,
                   const int64_t* Y, int64_t& x0, int64_t& x1, int64_t& y0, int64_t& y1) const;
  // The pixels nearest the points of a line, one a step along its longer axis.
  void Line(Surface& target, const Corner& a, const Corner& b, const Surface* texture,
            const RasterState& state);
  // The pixel nearest a corner inside the guard band.
  void Plot(Surface& target, const Corner& c, const Surface* texture, const RasterState& state);

  int width_;
  int height_;
  std::vector<float> depth_;
  // Per row, a bound no depth of the row lies below, and the depths not yet written out to
  // depth_, so that spans at one depth in front of all of it skip the per-pixel test and
  // mostly the memory too.
  std::vector<raster::DepthRow> rows_;
  // The marks of the rows' runs, a bit a pixel (see DepthRow).
  static size_t CoverWords(int width) { return (size_t(width) + 63) / 64; }
  std::vector<uint64_t> cover_;
};

}  // namespace platform
