#pragma once
// The span loops of the 3D rasterizer: a triangle, once set up, is drawn one row span at a
// time, each span in chunks of pixels that pass through fixed stages (depth test, texture
// coordinates, texel fetch and filter, colour modulation, blend and write). Every stage is
// chosen once per triangle from loops compiled for its texture format, filter, target depth
// and blend pair, so no pixel branches on render state.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_pixels.h"

namespace platform::raster {

// An attribute's plane over the screen: value = base + dx * x + dy * y.
struct Plane {
  double base, dx, dy;
  double At(double px, double py) const { return base + dx * px + dy * py; }
  // Slopes of +0: the base plus zeros at every pixel (rows and columns are never negative),
  // so one value everywhere, which stepping along a row keeps.
  bool Level() const { return dx == 0 && dy == 0 && !std::signbit(dx) && !std::signbit(dy); }
};

// Everything the span loops need of one triangle. (Left uninitialised, but for the texture,
// until the rasterizer sets a triangle up, which writes every field: a quad's two are set up
// for every draw.)
struct SpanTriangle {
  Plane z, q, u, v;
  int64_t left, right, top, bottom;  // the pixels the triangle may cover
  Plane d[4];                        // diffuse a, r, g, b
  Plane s[3];                        // specular r, g, b
  bool textured;
  bool affine;  // q constant: texture coordinates divide by one value, invQ
  double invQ;
  TextureFilter filter;
  Texture texture;
  bool specular;
  bool alphaOnly;
  bool zTest;
  bool blend;
  BlendFactor src, dst;
  bool dither;
  uint8_t* pixels;
  const uint8_t* pixelsEnd;  // one past the target's last byte
  int pitch;
  int bytes;
  bool hasAlpha;
  float* depth;       // the depth buffer's first row
  size_t depthPitch;  // in floats
  int depthWidth;
  // Per row, the bound of its depths and the depths not written out to memory yet.
  DepthRow* rows;
};

struct Chunk;
struct AffineSpan;
struct AffineTriangle;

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

  // Whether the spans of this drawer and those of the triangle `second` (a quad's other half,
  // drawn with it) may be drawn as one where they touch: the same textured pass, planes,
  // colours and state, at one depth. Sets the joined spans up when so; the other half needs no
  // drawer of its own then, unless its rows do not join.
  bool JoinWith(const SpanTriangle& second);
  // Pixels from..to of row y as one span, of which those from `split` on are the other
  // triangle's: every pixel as the two spans drawn one by one would leave it. False, with
  // nothing drawn, where this row's spans do not make one.
  bool RowJoined(int64_t y, int64_t from, int64_t split, int64_t to);
  // Pixels from..to of rows top..bottom, the rows of an axis-aligned rectangle that the
  // triangles `t` and `o` cover together, drawn as one span a row where their spans may be
  // joined (see JoinWith) and take their taps from exact planes, as many rows in one pass as
  // the depths allow. False, with nothing drawn, where they may not.
  static bool DrawJoinedRectangle(const SpanTriangle& t, const SpanTriangle& o, int64_t top,
                                  int64_t bottom, int64_t from, int64_t to);

  // One colour written whole: true when the span (inside one row) passes the depth test at
  // every pixel, its depths then taken in; false, with nothing changed, when some pixel may
  // fail or the colour is not written whole.
  bool PassesWhole(int64_t y, int64_t from, int64_t to);
  // Writes the one colour over n pixels from x, y on, through the rows they reach (the rows
  // one block of memory, with no pattern that differs from row to row): every pixel passes.
  void WriteWhole(int64_t y, int64_t x, int64_t n);
  bool WritesWhole() const { return writeSpan_ && (t_.bytes == 4 || !t_.dither); }
  // The span from..to on every row top..bottom, as Row would draw it row after row: where the
  // rows are covered whole at one depth, runs of them that every pixel passes in one write.
  void Rows(int64_t top, int64_t bottom, int64_t from, int64_t to);

  // True when this drawer and `other` draw the same one colour at the same single depth at
  // every pixel, so that adjacent spans of a row can be one.
  bool SameAs(const SpanDrawer& other) const;

  using CoordFn = void (*)(const SpanTriangle&, double (&cursor)[3], bool first, int n, Chunk&);
  using GatherFn = void (*)(const Texture&, int n, Chunk&);
  using ModulateFn = void (*)(int n, Chunk&);
  using WriteFn = void (*)(uint8_t* target, int n, const Chunk&);
  using AffinePassFn = void (*)(const SpanTriangle&, const AffineSpan&, int offset, int n,
                                const Chunk&, uint8_t* target, bool masked);

 private:
  // A row's pixels, with its affine span already set up (null: set up here).
  void Draw(int64_t y, int64_t from, int64_t to, AffineSpan* joined);
  // Chooses the stage loops (and for one colour, computes it), when a span first needs them.
  void ChooseStages();
  // The chunk's diffuse and specular colours, when they are constant.
  void FillColours();
  // Sets the triangle's own affine spans up, once; false where they take the stage loops.
  bool AffineReady();

  const SpanTriangle& t_;
  Chunk* chunk_;
  bool constantSource_ = false;  // the colour is the same at every pixel, computed once
  bool constantColour_ = false;  // the diffuse and specular colours are
  CoordFn coords_ = nullptr;
  GatherFn gather_ = nullptr;
  ModulateFn modulate_ = nullptr;
  WriteFn write_ = nullptr;
  WriteFn writeMasked_ = nullptr;
  // One colour: a writer of whole spans that every pixel passes, when there is one.
  WriteFn writeSpan_ = nullptr;
  // Textured spans of affine triangles in one pass, where the wide unit covers the state.
  AffinePassFn affine_ = nullptr;
  AffineTriangle* affineTriangle_ = nullptr;
  bool affineSetUp_ = false;
  bool stagesChosen_ = false;
  // The set-up of spans joined with another drawer's (see JoinWith), when they may be.
  AffineTriangle* joined_ = nullptr;
};

}  // namespace platform::raster
