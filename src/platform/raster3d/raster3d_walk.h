#pragma once
// A triangle set up for its span loops, with the walk of its edges from row to row.
#include <algorithm>
#include <cstdint>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform {

namespace raster {

// An edge's bound on the row's span: a quotient of its edge value and its x slope, stepped
// from row to row by whole parts and remainders, with no division.
struct EdgeBound {
  int kind;      // 0 the edge is level (all or nothing), 1 it bounds from the left, 2 the right
  int64_t e;     // level edges: the edge value less the bias
  int64_t q, r;  // the quotient (first pixel past x0 inside, or last inside) and remainder
  int64_t stepQ, stepR, divisor;
  int64_t ey;  // the edge value's change per row
};

}  // namespace raster

struct Raster3D::Walk {
  raster::SpanTriangle t;
  raster::EdgeBound bounds[3];
  int64_t x0, x1, y0, y1;
  // The exact planes of depth and texture positions: the value at snapped position X, Y is
  // a0 + ((X - cornerX[0]) * gx + (Y - cornerY[0]) * gy) / det. A quad's other half whose
  // corners lie on one takes its integers as they are.
  struct Exact {
    __int128 gx, gy;
    int64_t a0;
    int64_t at[3];  // the values at its corners
  };
  Exact exact[3];  // z, u, v (u and v where exactTexture)
  bool exactTexture;
  int64_t det;
  // The corners snapped, clockwise: of the exact forms, and of the edges (set up only when the
  // rows are walked: the halves of a rectangle are drawn without).
  int64_t cornerX[3], cornerY[3];
  bool OnPlane(const Exact& e, int64_t a, int64_t x, int64_t y) const {
    // A quad's halves share two corners, where the plane's value is known.
    for (int i = 0; i < 3; ++i)
      if (x == cornerX[i] && y == cornerY[i]) return a == e.at[i];
    const __int128 left = __int128(a - e.a0) * det;
    if (int64_t(e.gx) == e.gx && int64_t(e.gy) == e.gy)  // mostly: one product each
      return left ==
             __int128(x - cornerX[0]) * int64_t(e.gx) + __int128(y - cornerY[0]) * int64_t(e.gy);
    return left == __int128(x - cornerX[0]) * e.gx + __int128(y - cornerY[0]) * e.gy;
  }

  // Sets the edges' bounds up for the walk, from y0 on.
  void BeginEdges() {
    using raster::DivFloor;
    const int64_t *X = cornerX, *Y = cornerY;
    // Edge k runs from vertex k to vertex k+1; inside is positive. Top and left edges own the
    // pixels whose centres lie exactly on them. Each edge's value at x0, y0 and its changes per
    // pixel step in x and y, with the bias of the fill rule:
    for (int k = 0; k < 3; ++k) {
      const int n = (k + 1) % 3;
      const int64_t dx = X[n] - X[k], dy = Y[n] - Y[k];
      const int64_t step = -dy * raster::kSubpixels;  // change per pixel step in x
      const int64_t ey = dx * raster::kSubpixels;     // change per pixel step in y
      const int64_t bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
      const int64_t rowStart =
          dx * (y0 * raster::kSubpixels - Y[k]) - dy * (x0 * raster::kSubpixels - X[k]);
      raster::EdgeBound& b = bounds[k];
      if (step == 0) {
        b = {0, rowStart - bias, 0, 0, 0, 0, 1, ey};
      } else if (step > 0) {
        // need = bias - e; q = ceil(need / step), need = q * step - r with 0 <= r < step.
        const int64_t need = bias - rowStart;
        const int64_t q = -DivFloor(-need, step);
        const int64_t a = DivFloor(ey, step);
        b = {1, 0, q, q * step - need, a, ey - a * step, step, ey};
      } else {
        // room = e - bias; q = floor(room / -step), room = q * -step + r with 0 <= r < -step.
        const int64_t room = rowStart - bias, d = -step;
        const int64_t q = DivFloor(room, d);
        const int64_t a = DivFloor(ey, d);
        b = {2, 0, q, room - q * d, a, ey - a * d, d, ey};
      }
    }
  }

  // Steps an edge's remainder on by a row: 1 where it carries into the quotient (no branch:
  // along a slanted edge the carries follow no pattern).
  static int64_t Carry(raster::EdgeBound& b) {
    b.r += b.stepR;
    const int64_t carry = b.r >= b.divisor;
    b.r -= b.divisor & -carry;
    return carry;
  }

  // The span of the next row, from y0 on, one call a row (after BeginEdges); false when the
  // row has none.
  bool Span(int64_t& from, int64_t& to) {
    from = x0, to = x1;
    for (raster::EdgeBound& b : bounds) {
      switch (b.kind) {
        case 0:
          if (b.e < 0) from = to + 1;
          b.e += b.ey;
          break;
        case 1:
          if (b.q > 0) from = std::max(from, x0 + b.q);
          // need falls by ey: q -= stepQ, r += stepR, carrying into q.
          b.q -= b.stepQ + Carry(b);
          break;
        default:
          if (b.q < 0)
            from = to + 1;
          else
            to = std::min(to, x0 + b.q);
          b.q += b.stepQ + Carry(b);
          break;
      }
    }
    return from <= to;
  }

  // Draws the whole triangle.
  void Draw() {
    BeginEdges();
    raster::SpanDrawer spans(t);
    int64_t from, to;
    for (int64_t y = y0; y <= y1; ++y)
      if (Span(from, to)) spans.Row(y, from, to);
  }
};

}  // namespace platform
