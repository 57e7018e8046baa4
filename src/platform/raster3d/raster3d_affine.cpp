// The set-up of affine textured spans: each axis's fixed-point start, step and margin, from
// the same double arithmetic as the stage loops' first pixel; and the choice of the pass.
#include "platform/raster3d/raster3d_affine.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::raster {

namespace {

// Taps this far from zero (x 256 for linear filtering) leave the fixed-point form.
constexpr double kTapLimit = double(1 << 29);

// A tap value as the stage loops compute it from u * q (or v * q).
double Tap(double q, double invQ, int size, bool linear) {
  const double a = q * invQ * double(size);
  return linear ? (a - 0.5) * 256.0 : a;
}

// The nearest whole number (ties to even) of a value well within 64 bits.
int64_t Nearest(double x) { return _mm_cvtsd_si64(_mm_set_sd(x)); }

// The exponent of the lowest set bit of a finite, non-zero double.
int LowestBit(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = int(bits >> 52 & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
  if (biased == 0) return -1074 + std::countr_zero(mantissa);
  mantissa |= uint64_t(1) << 52;
  return biased - 1075 + std::countr_zero(mantissa);
}

// The exponent of a power of two, or nothing for other numbers.
bool PowerOfTwo(double x, int& exponent) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = int(bits >> 52 & 0x7FF);
  if ((bits & ((uint64_t(1) << 52) - 1)) != 0 || biased == 0 || biased == 0x7FF) return false;
  exponent = biased - 1023;
  return true;
}

// The exponent of the highest set bit of a finite, positive double.
int HighestBit(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = int(bits >> 52 & 0x7FF);
  if (biased == 0) return -1074 + 63 - std::countl_zero(bits & ((uint64_t(1) << 52) - 1));
  return biased - 1023;
}

// The lowest bit a span's first u * q (or v * q) and the slope may have, both, for every tap
// of the span to be exactly start + i x step in units of 2^-32: then the sums of u * q, the
// product with invQ (a power of two), with the size and the subtraction of one half are all
// exact, and the taps lie on a grid no finer than 2^-32. `most` bounds every u * q of the
// triangle. INT_MAX where no grid is fine enough.
int ExactFrom(double most, double invQ, int size, bool linear) {
  constexpr int kNever = std::numeric_limits<int>::max();
  int invExp;
  if (!PowerOfTwo(invQ, invExp) || !(most < 0x1p900)) return kNever;
  if (most == 0) return std::numeric_limits<int>::min();
  const double u = most * std::fabs(invQ) * double(size);
  const int shift = invExp + std::countr_zero(unsigned(size));
  // The sums: most < 2^(grid + 53); the product: u < 2^(grid + shift + 53); the half: u + 0.5
  // below 2^(min(grid + shift, -1) + 53) and that grid no finer than 2^-40 (x 256: 2^-32).
  int from = HighestBit(most) - 52;
  if (linear) {
    if (!(u + 0.5 < 0x1p52)) return kNever;
    from = std::max(from, std::max(HighestBit(u + 0.5) - 52, -40) - shift);
  } else {
    from = std::max(from, std::max(HighestBit(u) - 52, -32) - shift);
  }
  return from;
}

// Whether every value of the plane over the box (columns up to `right`, rows up to `bottom`,
// never negative) and every tap from them are exact, and then the taps' plane in whole units
// of 2^-32.
void PlaneExact(const Plane& p, double invQ, int size, bool linear, double right, double bottom,
                AffineAxisSetup& axis) {
  axis.planeExact = false;
  int invExp;
  if (!PowerOfTwo(invQ, invExp)) return;
  // Every sum and product of base + dx x column + dy x row is a multiple of the grid the three
  // lie on, and no larger than their magnitudes' sum: exact where that fits 53 bits above it.
  const double most =
      (std::fabs(p.base) + std::fabs(p.dx) * right + std::fabs(p.dy) * bottom) * (1 + 0x1p-40);
  if (!(most < 0x1p900)) return;
  int grid = std::numeric_limits<int>::max();
  for (double x : {p.base, p.dx, p.dy})
    if (x != 0) grid = std::min(grid, LowestBit(x));
  if (grid != std::numeric_limits<int>::max() && grid < ExactFrom(most, invQ, size, linear)) return;
  const double scale = linear ? 256.0 : 1.0;
  const double origin = Tap(p.base, invQ, size, linear);
  const double perColumn = scale * double(size) * invQ * p.dx;
  const double perRow = scale * double(size) * invQ * p.dy;
  // The whole numbers x 2^32 and their sums within 64 bits.
  if (!(std::fabs(origin) + std::fabs(perColumn) * right + std::fabs(perRow) * bottom + 2 <
        kTapLimit))
    return;
  axis.planeExact = true;
  axis.atOrigin = int64_t(origin * 0x1p32);
  axis.perColumn = int64_t(perColumn * 0x1p32);
  axis.perRow = int64_t(perRow * 0x1p32);
}

// The triangle's part of one axis's set-up. `most` bounds |u * q| over the triangle and
// eight pixels to its right; `lanes` the pixels of a span and its last group.
void BeginTriangleAxis(double dq, double invQ, int size, bool linear, double most, double lanes,
                       AffineAxisSetup& axis, double apart = 0) {
  axis.dq = dq;
  axis.size = size;
  axis.constant = dq == 0 || invQ == 0;
  const double scale = linear ? 256.0 : 1.0;
  axis.slope = scale * double(size) * invQ * dq;
  axis.exactFrom = axis.constant ? 0 : ExactFrom(most, invQ, size, linear);
  axis.lowestSlopeBit = axis.constant ? 0 : LowestBit(dq);
  const double wide = std::fabs(axis.slope) * 0x1p32;
  axis.exactStep = wide < 0x1p62 ? int64_t(axis.slope * 0x1p32) : 0;
  axis.roundedStep = wide < 0x1p62 ? Nearest(axis.slope * 0x1p32) : 0;
  // How far the fixed-point taps may stray from the double steps' (see the header).
  const double u = most * std::fabs(invQ) * (1 + 0x1p-40);
  double bound =
      scale * (u * double(size) + 1) * (2 * lanes + 10) * 0x1p-53 + (lanes + 1) * 0x1p-33;
  // Taps of spans joined from two (see BeginJoinedTriangle) also stray by how far apart the
  // two first values may lie, in units of the tap; all taken twice over.
  if (apart > 0) bound = 2 * (bound + scale * double(size) * std::fabs(invQ) * apart);
  axis.margin = bound < 0x1p-8 ? uint32_t(std::ceil(bound * 0x1p32)) + 4 : 0;
}

[[gnu::always_inline]] inline bool BeginAxis(const AffineAxisSetup& setup, double q0, double invQ,
                                             bool linear, int length, AffineAxis& axis) {
  axis.q0 = q0;
  axis.dq = setup.dq;
  axis.size = setup.size;
  const double first = Tap(q0, invQ, setup.size, linear);
  if (setup.constant) {
    // Every pixel has the first one's tap.
    if (!(std::fabs(first) + 2 < kTapLimit)) return false;
    axis.start = int64_t(ExactTap(q0, invQ, setup.size, linear)) * (int64_t(1) << 32);
    axis.step = 0;
    axis.margin = 0;
    return true;
  }
  const double lanes = double(length) + 8;  // the last group's lanes past the span too
  if (!(std::fabs(first) + lanes * std::fabs(setup.slope) + 2 < kTapLimit)) return false;
  const int grid = q0 == 0 ? setup.lowestSlopeBit : std::min(LowestBit(q0), setup.lowestSlopeBit);
  if (grid >= setup.exactFrom) {
    // The taps are whole numbers of 2^-32 here; their positions, less their whole parts, are
    // exact too, so the weights are those of the fractions.
    axis.start = int64_t(first * 0x1p32);
    axis.step = setup.exactStep;
    axis.margin = 0;
    return true;
  }
  if (setup.margin == 0) return false;
  axis.start = Nearest(first * 0x1p32);
  axis.step = setup.roundedStep;
  axis.margin = setup.margin;
  return true;
}

// The same for an axis whose plane is exact over the triangle: no double arithmetic.
[[gnu::always_inline]] inline void BeginExactAxis(const AffineAxisSetup& setup, int64_t column,
                                                  int64_t row, double q0, AffineAxis& axis) {
  axis.q0 = q0;
  axis.dq = setup.dq;
  axis.size = setup.size;
  axis.start = setup.atOrigin + setup.perColumn * column + setup.perRow * row;
  axis.step = setup.perColumn;
  axis.margin = 0;
}

bool allowWide = true;

}  // namespace

int ExactTap(double q, double invQ, int size, bool linear) {
  const double position = q * invQ * double(size);
  if (!linear) return int(std::floor(position));
  const double t = position - 0.5, whole = std::floor(t);
  return int(whole) * 256 + int((t - whole) * 256);
}

namespace {

// The set-up of a triangle's axes over the box left..right, top..bottom; `joined`: for spans
// of two triangles joined into one.
bool BeginAxes(const SpanTriangle& t, int64_t left, int64_t right, int64_t top, int64_t bottom,
               bool joined, AffineTriangle& tri) {
  tri.linear = t.filter == TextureFilter::Linear;
  tri.invQ = t.invQ;
  if (!t.affine) return true;  // its spans are set up on their own
  // Planes are linear: their largest magnitude over the box lies at a corner.
  const double l = double(left), r = double(right) + 8, up = double(top), b = double(bottom);
  auto most = [&](const Plane& p) {
    const double m = std::max(std::max(std::fabs(p.At(l, up)), std::fabs(p.At(r, up))),
                              std::max(std::fabs(p.At(l, b)), std::fabs(p.At(r, b))));
    return m * (1 + 0x1p-40) + 0x1p-900;
  };
  // A value of the plane evaluated at a pixel of the box (base + dx x + dy y, rounded three
  // times) lies within this of the plane's exact value there; two such, of one line, within
  // twice that of each other. (Rows and columns in the box are never negative.)
  auto apart = [&](const Plane& p) {
    if (!joined) return 0.0;
    const double terms = std::fabs(p.base) + std::fabs(p.dx) * r + std::fabs(p.dy) * b;
    return 2 * 3 * terms * 0x1p-53 * (1 + 0x1p-40) + 0x1p-1000;
  };
  const double lanes = double(right - left + 1) + 8;
  if (!(lanes < 0x1p30)) return false;
  // The spans of an exact plane take their taps from it alone (see BeginExactAxis): the
  // grids, steps and margins are for the others.
  auto axis = [&](const Plane& p, int size, AffineAxisSetup& a) {
    PlaneExact(p, t.invQ, size, tri.linear, r, b, a);
    if (!a.planeExact) {
      BeginTriangleAxis(p.dx, t.invQ, size, tri.linear, most(p), lanes, a, apart(p));
      return;
    }
    a.dq = p.dx, a.size = size, a.constant = p.dx == 0 || t.invQ == 0, a.slope = 0;
    a.exactFrom = a.lowestSlopeBit = 0;
    a.exactStep = a.roundedStep = 0;
    a.margin = 0;
  };
  axis(t.u, t.texture.width, tri.u);
  axis(t.v, t.texture.height, tri.v);
  return true;
}

bool SamePlane(const Plane& a, const Plane& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool BeginAffineTriangle(const SpanTriangle& t, AffineTriangle& tri) {
  return BeginAxes(t, t.left, t.right, t.top, t.bottom, false, tri);
}

bool BeginJoinedTriangle(const SpanTriangle& first, const SpanTriangle& second,
                         AffineTriangle& tri) {
  if (!first.affine || !second.affine || !SamePlane(first.u, second.u) ||
      !SamePlane(first.v, second.v) || !SamePlane(first.q, second.q) ||
      std::memcmp(&first.invQ, &second.invQ, sizeof first.invQ) != 0 ||
      first.filter != second.filter)
    return false;
  if (!BeginAxes(first, std::min(first.left, second.left), std::max(first.right, second.right),
                 std::min(first.top, second.top), std::max(first.bottom, second.bottom), true, tri))
    return false;
  // An axis that changes along the row needs a margin for the second part's taps, unless its
  // plane gives every pixel its exact tap.
  auto joins = [](const AffineAxisSetup& a) { return a.planeExact || a.constant || a.margin; };
  return joins(tri.u) && joins(tri.v);
}

bool BeginAffineSpan(const AffineTriangle& tri, int64_t column, int64_t row, double uq, double vq,
                     int length, AffineSpan& span) {
  span.invQ = tri.invQ;
  span.split = std::numeric_limits<int>::max();
  span.uq2 = span.vq2 = 0;
  span.rows = 1;
  span.rowU = span.rowV = 0;
  span.firstRow = 0;
  auto axis = [&](const AffineAxisSetup& setup, double q, AffineAxis& a) {
    if (setup.planeExact) {
      BeginExactAxis(setup, column, row, q, a);
      return true;
    }
    return BeginAxis(setup, q, tri.invQ, tri.linear, length, a);
  };
  return axis(tri.u, uq, span.u) && axis(tri.v, vq, span.v);
}

namespace {

// One axis of a joined span: the first part's set-up serves the second where the second's
// taps are the same exact numbers continued, or, within the joined margin, everywhere.
bool JoinAxis(const AffineAxisSetup& setup, double q2, double invQ, bool linear, int split,
              int length, AffineAxis& axis) {
  // Exact at every pixel: the second part's taps continue the first's.
  if (setup.planeExact) return true;
  if (setup.constant)
    return ExactTap(q2, invQ, setup.size, linear) * (int64_t(1) << 32) == axis.start;
  if (axis.margin) return true;
  AffineAxis second;
  if (BeginAxis(setup, q2, invQ, linear, length - split, second) && second.margin == 0 &&
      second.start == axis.start + int64_t(split) * axis.step)
    return true;
  // Not one line of exact numbers: the fixed-point taps with the margin instead.
  axis.start = Nearest(Tap(axis.q0, invQ, setup.size, linear) * 0x1p32);
  axis.step = setup.roundedStep;
  axis.margin = setup.margin;
  return true;
}

}  // namespace

bool BeginJoinedSpan(const AffineTriangle& tri, int64_t column, int64_t row, double uq, double vq,
                     double uq2, double vq2, int split, int length, AffineSpan& span) {
  if (!BeginAffineSpan(tri, column, row, uq, vq, length, span) ||
      !JoinAxis(tri.u, uq2, tri.invQ, tri.linear, split, length, span.u) ||
      !JoinAxis(tri.v, vq2, tri.invQ, tri.linear, split, length, span.v))
    return false;
  span.split = split;
  span.uq2 = uq2;
  span.vq2 = vq2;
  return true;
}

bool HasAffineWideUnit() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide && allowWide;
}

void AllowAffineWideUnit(bool allow) { allowWide = allow; }

bool BeginPerspectiveSpan(const SpanTriangle& t, double q, double uq, double vq, int length,
                          AffineSpan& span) {
  const bool linear = t.filter == TextureFilter::Linear;
  const double lanes = double(length) + 8;  // the last group's lanes past the span too
  const double dq = t.q.dx, qEnd = q + lanes * dq;
  // q keeps its sign over the span (it is linear): its smallest magnitude is at an end.
  if (!(q > 0 ? qEnd > 0 : q < 0 && qEnd < 0)) return false;
  const double qLeast = std::min(std::fabs(q), std::fabs(qEnd)) * (1 - 0x1p-40);
  const double qMost = std::max(std::fabs(q), std::fabs(qEnd)) * (1 + 0x1p-40);
  if (!(qLeast > 0x1p-500 && qMost < 0x1p500)) return false;
  span.q0 = q;
  span.rows = 1;
  span.rowU = span.rowV = 0;
  span.firstRow = 0;
  span.dq = dq;
  const double scale = linear ? 256.0 : 1.0;
  auto axis = [&](double q0, double slope, int size, PerspectiveAxis& a) {
    // How far the quotients of first + i x slope may stray from those of the steps: the
    // steps' sums stray by up to (i + 2) rounding units of the largest magnitude, the
    // quotient's by that over q and its product with the share q strays, then the tap's
    // product and difference round once more each; everything taken twice over.
    const double most = std::max(std::fabs(q0), std::fabs(q0 + lanes * slope)) * (1 + 0x1p-40);
    const double u = most / qLeast;
    const double tap = scale * (u * double(size) + 1);
    if (!(tap < 0x1p29)) return false;
    const double strays =
        double(size) * u * ((lanes + 10) * 0x1p-53 * (1 + qMost / qLeast) + 0x1p-51);
    a.margin = 2 * (scale * strays + tap * 0x1p-51);
    a.q0 = q0;
    a.dq = slope;
    a.size = size;
    a.constant = dq == 0 && slope == 0;
    a.tap = a.constant ? ExactTap(q0, 1.0 / q, size, linear) : 0;
    return a.margin < 0x1p-8;
  };
  return axis(uq, t.u.dx, t.texture.width, span.pu) && axis(vq, t.v.dx, t.texture.height, span.pv);
}

AffinePassFn ChooseAffinePass(const SpanTriangle& t) {
  if (!t.textured || (t.bytes != 4 && t.bytes != 2) || !HasAffineWideUnit()) return nullptr;
  // Texel offsets are gathered as 32-bit numbers.
  const int64_t extent = int64_t(t.texture.pitch) * t.texture.height;
  if (t.texture.pitch <= 0 || extent >= (int64_t(1) << 31)) return nullptr;
  return ChooseAffinePassWide(t);
}

}  // namespace platform::raster
