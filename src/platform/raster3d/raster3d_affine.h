#pragma once
// Textured spans of affine triangles (one reciprocal of w for the whole triangle) in one pass
// over 256-bit registers: texture taps, fetch, filter, colour and blend of eight pixels at a
// time, with no stage writing its results out for the next.
//
// The texture coordinates are the ones the one-stage-at-a-time loops compute: along the
// span, u * q steps by its slope in double, one pixel after the other, and each pixel's tap
// is floor((u * q * invQ * size - 0.5) * 256) (linear) or floor(u * q * invQ * size) (point),
// each operation rounded in double. Here the tap is instead taken from a 64-bit fixed-point
// value stepped by a whole number per pixel. Where the span's arithmetic is exact (its values
// lie on a grid coarse enough that no sum or product rounds) the fixed-point values are the
// same numbers; elsewhere they stay within a bound of them that the set-up computes from the
// span's length and magnitudes, and a pixel whose fixed-point value lies within that bound of
// a whole number takes its tap from the exact double steps instead. So every pixel reads the
// texels, with the weights, that the stage loops would give it.
#include <cstdint>

#include "platform/raster3d/raster3d_chunk.h"

namespace platform::raster {

// One axis (u or v) of a triangle's texture taps, common to its spans.
struct AffineAxisSetup {
  double dq = 0;          // the x slope of u * q (or v * q)
  double slope = 0;       // of the tap
  int size = 0;           // the texture's width (or height)
  bool constant = false;  // every pixel has its span's first tap
  // Spans whose first u * q and the slope have no bit below this have exact taps. (This, the
  // steps and the margin are left 0 where the plane is exact, below: its spans need none.)
  int exactFrom = 0;
  int lowestSlopeBit = 0;
  int64_t exactStep = 0, roundedStep = 0;  // the tap's slope x 2^32, exact or rounded
  uint32_t margin = 0;  // for spans whose taps are not exact; 0: such spans take the stage loops
  // Where the plane's base and slopes lie on a grid coarse enough that the plane evaluates
  // exactly at every pixel of the box, and its taps too, each span's first tap is
  // atOrigin + perColumn x column + perRow x row, all x 2^32, in whole numbers.
  bool planeExact = false;
  int64_t atOrigin = 0, perColumn = 0, perRow = 0;
};

struct AffineTriangle {
  AffineAxisSetup u, v;
  double invQ = 0;
  bool linear = false;
  // The colour factors and specular sums of eight pixels as the pass lays them out, when
  // they are the same at every pixel of the triangle.
  bool constantColour = false;
  bool whiteColour = false;  // constant, and every factor 255
  alignas(32) uint16_t colour[2][16] = {};
  alignas(32) uint16_t specular[2][16] = {};
};

// One axis (u or v) of a span's texture taps. (Left uninitialised until a span is set up:
// the set-up writes every field.)
struct AffineAxis {
  int64_t start;    // the first pixel's tap x 2^32 (the low 32 bits: the fraction)
  int64_t step;     // its change from pixel to pixel
  uint32_t margin;  // fractions within this of a whole number are taken exactly
  double q0;        // the first pixel's u * q (or v * q), for the exact steps
  double dq;        // and its slope
  int size;         // the texture's width (or height)
};

// A perspective-correct span (q changes along it): each pixel's q, u * q and v * q are taken
// as first + i x slope, and u and v as their quotients, four pixels at a time in double. These
// stay within `margin` (in units of the tap) of the stage loops' values, which step one pixel
// after the other; a pixel whose tap lies within it of a whole number takes the exact steps.
struct PerspectiveAxis {
  double q0, dq;  // u * q (or v * q) at the first pixel, and its slope
  double margin;
  int size;
  bool constant;  // neither it nor q changes along the span: every pixel has `tap`
  int tap;
};

struct AffineSpan {
  AffineAxis u, v;
  double invQ;
  const AffineTriangle* triangle;  // set by the span drawer, for both kinds of span
  // A span of two triangles side by side with the same planes: the pixels from `split` on
  // are the second's, whose exact steps start from its own first u * q and v * q. (No split:
  // INT_MAX.)
  int split;
  double uq2, vq2;
  // Affine spans: the same span on this many rows one under the other, from the first on,
  // each row's first taps those of the row above plus these (x 2^32).
  int rows;
  int64_t rowU, rowV;
  int firstRow;  // of rows: the first one's y, for the dither pattern
  // Perspective-correct spans only.
  PerspectiveAxis pu, pv;
  double q0, dq;
};

// One pixel's tap from its u * q (or v * q) as the one-pixel sampler takes it: the texel
// before the position x 256 plus the 256ths of the way to the next (the position less its
// whole part, rounded; a weight of 256 reads as the next texel at weight 0), or for point
// sampling the texel the position lies in. The position must lie within the fixed-point form.
int ExactTap(double q, double invQ, int size, bool linear);

// Sets a perspective-correct span up from its first pixel's q, u * q and v * q. False when q
// reaches zero in it, or the taps reach too far (it then takes the stage loops).
bool BeginPerspectiveSpan(const SpanTriangle& t, double q, double uq, double vq, int length,
                          AffineSpan& span);

// Sets a triangle up (false: its spans take the stage loops).
bool BeginAffineTriangle(const SpanTriangle& t, AffineTriangle& tri);
// Sets a span of `length` pixels up from its first pixel's u * q and v * q. False when the
// span's coordinates reach too far for the fixed-point form (it then takes the stage loops).
// `column` and `row`: the first pixel's.
bool BeginAffineSpan(const AffineTriangle& tri, int64_t column, int64_t row, double uq, double vq,
                     int length, AffineSpan& span);

// Two affine triangles with the same planes and state (the halves of a quad) may draw a row's
// two touching spans as one. Sets up the spans of both over the box they share, their taps
// allowed to stray further: by how far the two spans' first values, each evaluated from the
// plane on its own, may lie from one line. False where that leaves no margin.
bool BeginJoinedTriangle(const SpanTriangle& first, const SpanTriangle& second,
                         AffineTriangle& tri);
// Sets up such a span of `length` pixels from the first pixel's u * q and v * q and those of
// the pixel `split` pixels on, the second triangle's first. False where the two do not make
// one span (the triangles' spans are then drawn one by one).
bool BeginJoinedSpan(const AffineTriangle& tri, int64_t column, int64_t row, double uq, double vq,
                     double uq2, double vq2, int split, int length, AffineSpan& span);

// Draws n pixels (up to a chunk) of a span set up by BeginAffineSpan, starting `offset` pixels
// into it, over `target`; the chunk holds the diffuse and specular colours of the pixels and,
// when `masked`, their depth test.
using AffinePassFn = SpanDrawer::AffinePassFn;

// The pass for a triangle's state, or null where no pass covers it (no wide unit, or a
// blend or texture this pass does not take).
AffinePassFn ChooseAffinePass(const SpanTriangle& t);

// Whether the processor has the 256-bit integer unit (and the tests have not held it back).
bool HasAffineWideUnit();
// Lets the tests hold the stage loops to the same pixels on a processor with the wide unit.
void AllowAffineWideUnit(bool allow);

// The pass proper, in its own file compiled for the wide unit.
AffinePassFn ChooseAffinePassWide(const SpanTriangle& t);

}  // namespace platform::raster
