#pragma once
// The span driver of the 3D rasterizer: a triangle, once set up, is drawn one row span at a
// time, chunk by chunk: the depth test, then the pixel loops (raster3d_run.h), chosen once per
// triangle by its state, with each pixel's texture coordinates and colours from the planes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_fixed.h"
#include "platform/raster3d/raster3d_pixels.h"
#include "platform/raster3d/raster3d_run.h"

namespace platform::raster {

// The plane of an attribute divided by rhw, in double: value = base + dx * x + dy * y,
// evaluated in that order at each pixel.
struct Plane {
  double base, dx, dy;
  double At(double px, double py) const { return base + dx * px + dy * py; }
};

// Everything the span loops need of one triangle. (Left uninitialised, but for the texture,
// until the rasterizer sets a triangle up, which writes every field: a quad's two are set up
// for every draw.)
struct SpanTriangle {
  FixedPlane z, u, v;   // u, v: affine triangles only
  Plane q, uq, vq;      // perspective triangles only
  int64_t left, right;  // the columns the triangle may cover
  FixedPlane d[4];      // diffuse a, r, g, b
  FixedPlane s[3];      // specular r, g, b
  // Set (d and s then unset): one diffuse colour and one specular colour (0xAARRGGBB) alone.
  bool level = false;
  uint32_t levelDiffuse, levelSpecular;
  bool textured;
  bool affine;  // texture coordinates are the planes u, v; else uq / q, vq / q at each pixel
  TextureFilter filter;
  Texture texture;
  bool specular;
  bool alphaOnly;
  bool zTest;
  bool blend;
  BlendFactor src, dst;
  bool dither;
  uint8_t* pixels;
  int pitch;
  int bytes;
  bool hasAlpha;
  float* depth;       // the depth buffer's first row
  size_t depthPitch;  // in floats
  int depthWidth;
  // Per row, the bound of its depths and the depths not written out to memory yet.
  DepthRow* rows;
};

// Fills n depths with one value, four at a time (the compiler leaves this loop scalar).
void FillDepth(float* p, ptrdiff_t n, float value);

// Draws the spans of one triangle.
class SpanDrawer {
 public:
  // Drawers alive at the same time take working sets of their own (`slot` 0 or 1).
  explicit SpanDrawer(const SpanTriangle& t, int slot = 0);
  SpanDrawer(const SpanDrawer&) = delete;
  SpanDrawer& operator=(const SpanDrawer&) = delete;

  // Pixels from..to (inclusive) of row y, all inside the target and the depth buffer.
  void Row(int64_t y, int64_t from, int64_t to);

  // The span from..to on every row top..bottom, as Row would draw it row after row: at one
  // depth, runs of rows that every pixel passes in one run.
  void Rows(int64_t top, int64_t bottom, int64_t from, int64_t to);

 private:
  // The run of n pixels of row y from column x on, its coordinates and colours set up (their
  // per-pixel values into the working set); on `rows` rows from y down where nothing is
  // masked and nothing differs from pixel to pixel but the texture's.
  void Draw(int64_t y, int64_t x, int n, const uint8_t* mask, int rows = 1);
  // The one colour over n pixels from the start of row y on, through the rows they reach.
  void WriteWhole(int64_t y, int64_t n);
  // The upright triangle's columns from..to (screen columns) in the working set's table.
  void Columns(int64_t from, int64_t to);

  const SpanTriangle& t_;
  struct Work;
  Work* work_;
  RunState state_;
  RunPlan plan_;
  bool upright_ = false;   // U depends on x alone and V on y alone: columns of a table
  bool perPixel_ = false;  // a run needs something one pixel at a time besides the texture's
};

}  // namespace platform::raster
