#include "platform/raster3d/raster3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/raster3d/raster3d_fixed.h"
#include "platform/raster3d/raster3d_rectangle.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform {

namespace {

// Beyond this, clipping in double precision could no longer place the cut within a fraction
// of a pixel; a triangle with such a vertex is dropped instead.
constexpr double kFarLimit = 1e12;
// Screen positions are snapped to 1/16 pixel.
constexpr int64_t kSub = raster::kSubpixels;
using raster::FixedColour;
using raster::FixedDepth;
using raster::FixedTexel;
using raster::kGuardBand;
using raster::Limit;
using raster::RoundDiv;
using raster::Snap;
using raster::TexelSize;

using raster::Argb;
using raster::Clamp255;
using raster::Unpack;

}  // namespace

// A vertex as the rasterizer interpolates it: everything linear in screen space (texture
// coordinates premultiplied by q, the rhw when perspective-correct, else 1).
struct Raster3D::Corner {
  double x, y, z, q, uq, vq;
  float d[4];  // diffuse a, r, g, b
  float s[3];  // specular r, g, b
  // The same in the fixed-point units of the planes (once inside the guard band): position
  // snapped, depth, colours, and texture position in texels of a texture w x h where q is 1.
  int64_t X, Y, Z, U, V;
  int64_t D[4], S[3];

  static Corner From(const Vertex3D& v, bool perspective, int w, int h) {
    Corner c;
    c.x = v.x;
    c.y = v.y;
    c.z = v.z;
    c.q = perspective ? v.rhw : 1.0;
    c.uq = double(v.u) * c.q;
    c.vq = double(v.v) * c.q;
    Argb d = Unpack(v.diffuse), s = Unpack(v.specular);
    c.d[0] = float(d.a), c.d[1] = float(d.r), c.d[2] = float(d.g), c.d[3] = float(d.b);
    c.s[0] = float(s.r), c.s[1] = float(s.g), c.s[2] = float(s.b);
    // Whole channels need no rounding.
    constexpr int kBits = raster::kColourBits;
    c.D[0] = int64_t(d.a) << kBits, c.D[1] = int64_t(d.r) << kBits;
    c.D[2] = int64_t(d.g) << kBits, c.D[3] = int64_t(d.b) << kBits;
    c.S[0] = int64_t(s.r) << kBits, c.S[1] = int64_t(s.g) << kBits, c.S[2] = int64_t(s.b) << kBits;
    c.FixPosition(w, h);
    return c;
  }

  // The fixed-point values from the others.
  void Fix(int w, int h) {
    for (int i = 0; i < 4; ++i) D[i] = FixedColour(d[i]);
    for (int i = 0; i < 3; ++i) S[i] = FixedColour(s[i]);
    FixPosition(w, h);
  }
  void FixPosition(int w, int h) {
    const bool inside = std::fabs(x) <= kGuardBand && std::fabs(y) <= kGuardBand;
    X = inside ? Snap(x) : 0, Y = inside ? Snap(y) : 0;
    Z = FixedDepth(z);
    U = V = 0;
    if (q == 1) U = FixedTexel(uq, w), V = FixedTexel(vq, h);
  }

  // (The fixed-point values left 0 until Fix.)
  static Corner Lerp(const Corner& a, const Corner& b, double t) {
    Corner c{};
    c.x = a.x + (b.x - a.x) * t;
    c.y = a.y + (b.y - a.y) * t;
    c.z = a.z + (b.z - a.z) * t;
    c.q = a.q + (b.q - a.q) * t;
    c.uq = a.uq + (b.uq - a.uq) * t;
    c.vq = a.vq + (b.vq - a.vq) * t;
    for (int i = 0; i < 4; ++i) c.d[i] = float(a.d[i] + (b.d[i] - a.d[i]) * t);
    for (int i = 0; i < 3; ++i) c.s[i] = float(a.s[i] + (b.s[i] - a.s[i]) * t);
    return c;
  }

  bool Finite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(q) &&
           std::isfinite(uq) && std::isfinite(vq);
  }
};

namespace {

// How far a corner lies inside side 0 (left), 1 (right), 2 (top) or 3 (bottom) of the guard
// band; negative outside.
template <class Corner>
double GuardDistance(const Corner& p, int side) {
  switch (side) {
    case 0:
      return p.x + kGuardBand;
    case 1:
      return kGuardBand - p.x;
    case 2:
      return p.y + kGuardBand;
    default:
      return kGuardBand - p.y;
  }
}

}  // namespace

Raster3D::Raster3D(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      depth_(size_t(width_) * size_t(height_), 1.0f),
      rows_(size_t(height_)),
      cover_(size_t(height_) * CoverWords(width_)) {
  // The same word of every row side by side (see DepthRow).
  // (A rasterizer no pixel wide has no marks to point into.)
  for (size_t y = 0; y < rows_.size() && !cover_.empty(); ++y) {
    rows_[y].cover = cover_.data() + y;
    rows_[y].coverStride = height_;
  }
}

void Raster3D::Materialize(int y) {
  raster::DepthRow& row = rows_[size_t(y)];
  if (row.Lazy()) row.Materialize(depth_.data() + size_t(y) * size_t(width_), width_);
}

float Raster3D::Depth(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 1.0f;
  return rows_[size_t(y)].At(depth_.data() + size_t(y) * size_t(width_), x);
}

void Raster3D::Clear(Surface& target, const Rect& area, uint32_t argb, float depth) {
  int l = std::max(area.left, 0), t = std::max(area.top, 0);
  int r = std::min({area.right, width_, target.Width()});
  int b = std::min({area.bottom, height_, target.Height()});
  if (l >= r || t >= b) return;
  target.Fill({l, t, r, b}, target.PixelFromArgb(argb));
  for (int y = t; y < b; ++y) {
    // A whole row cleared holds this depth alone and is kept as that value; a part lowers the
    // row's bound, and an undefined depth leaves it unknown.
    float& lowest = rows_[size_t(y)].min;
    if (l == 0 && r == width_) {
      rows_[size_t(y)].SetAll(depth);
      continue;
    }
    Materialize(y);
    raster::FillDepth(depth_.data() + size_t(y) * size_t(width_) + size_t(l), r - l, depth);
    lowest = std::isnan(depth) ? depth : std::min(lowest, depth);
  }
}

size_t Raster3D::DrawIndexed(Surface& target, const Vertex3D* vertices, size_t vertexCount,
                             const uint16_t* indices, size_t indexCount, const Surface* texture,
                             const RasterState& state) {
  if (target.IsLost() || !vertices || !indices) return 0;
  size_t drawn = 0;
  int tw = 1, th = 1;
  TexelSize(texture, tw, th);
  // Whether the triangle at i divides its texture coordinates by an interpolated rhw: only
  // where its corners' rhws differ. Corners sharing one rhw (every flat's 0.99) are mapped
  // affinely, which is what the division would give in exact arithmetic.
  auto perspectiveAt = [&](size_t i) {
    const float r0 = vertices[indices[i]].rhw, r1 = vertices[indices[i + 1]].rhw,
                r2 = vertices[indices[i + 2]].rhw;
    return state.perspective && !(r0 == r1 && r0 == r2);
  };
  // The corners of the triangle at i.
  auto corners = [&](size_t i, Corner* c) {
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
      return false;
    const bool perspective = perspectiveAt(i);
    for (int k = 0; k < 3; ++k) c[k] = Corner::From(vertices[indices[i + k]], perspective, tw, th);
    return c[0].Finite() && c[1].Finite() && c[2].Finite();
  };
  // The corners of the triangle at i after the one at `before` (whose corners are `earlier`):
  // those they share (interpolated the same way), as a quad's second triangle mostly does
  // two, are taken as they are, the others made in `own`.
  auto following = [&](size_t i, size_t before, const Corner* earlier, Corner* own,
                       const Corner** c) {
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
      return false;
    const bool perspective = perspectiveAt(i);
    const bool alike = perspective == perspectiveAt(before);
    for (int k = 0; k < 3; ++k) {
      const uint16_t index = indices[i + k];
      const int shared = !alike                         ? -1
                         : index == indices[before]     ? 0
                         : index == indices[before + 1] ? 1
                         : index == indices[before + 2] ? 2
                                                        : -1;
      if (shared >= 0) {
        c[k] = &earlier[shared];
        continue;
      }
      own[k] = Corner::From(vertices[index], perspective, tw, th);
      if (!own[k].Finite()) return false;
      c[k] = &own[k];
    }
    return true;
  };
  auto inside = [](const Corner& c) {
    return std::fabs(c.x) < kGuardBand && std::fabs(c.y) < kGuardBand;
  };
  // Two solid triangles in a row (a quad) may be drawn together, unless the target is also the
  // texture, whose texels the first one's rows would change under the second.
  const bool pairs = state.fill == FillMode::Solid && texture != &target;
  for (size_t i = 0; i + 2 < indexCount; i += 3) {
    if (pairs && i + 5 < indexCount &&
        UprightRectangle(target, vertices, vertexCount, indices + i, texture, state, tw, th)) {
      drawn += 2;
      i += 3;
      continue;
    }
    Corner c[3], own[3];
    const Corner* d[3];
    if (!corners(i, c)) continue;
    ++drawn;
    if (pairs && i + 5 < indexCount && inside(c[0]) && inside(c[1]) && inside(c[2]) &&
        following(i + 3, i, c, own, d) && inside(*d[0]) && inside(*d[1]) && inside(*d[2])) {
      ++drawn;
      TrianglePair(target, c, d, texture, state);
      i += 3;
      continue;
    }
    Triangle(target, c, texture, state);
  }
  return drawn;
}

void Raster3D::Triangle(Surface& target, const Corner* c, const Surface* texture,
                        const RasterState& state) {
  if (state.fill == FillMode::Points) {
    for (int i = 0; i < 3; ++i)
      if (std::fabs(c[i].x) < kGuardBand && std::fabs(c[i].y) < kGuardBand)
        Plot(target, int(std::floor(c[i].x + 0.5)), int(std::floor(c[i].y + 0.5)), c[i], texture,
             state, state.magFilter);
    return;
  }
  if (state.fill == FillMode::Wireframe) {
    for (int i = 0; i < 3; ++i) Line(target, c[i], c[(i + 1) % 3], texture, state);
    return;
  }
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(c[i].x) < kFarLimit && std::fabs(c[i].y) < kFarLimit)) return;
    inside = inside && std::fabs(c[i].x) < kGuardBand && std::fabs(c[i].y) < kGuardBand;
  }
  if (inside) {
    ClippedTriangle(target, c[0], c[1], c[2], texture, state);
    return;
  }
  // Clip the polygon against the guard band's four sides, then fan it out.
  std::vector<Corner> poly(c, c + 3), next;
  for (int side = 0; side < 4 && !poly.empty(); ++side) {
    auto dist = [side](const Corner& p) { return GuardDistance(p, side); };
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const Corner& a = poly[i];
      const Corner& b = poly[(i + 1) % poly.size()];
      double da = dist(a), db = dist(b);
      if (da >= 0) next.push_back(a);
      if ((da >= 0) != (db >= 0)) {
        // The crossing lies on the side itself; set that coordinate exactly, since the
        // interpolation between far-apart values loses it.
        Corner m = Corner::Lerp(a, b, da / (da - db));
        if (side < 2)
          m.x = side == 0 ? -kGuardBand : kGuardBand;
        else
          m.y = side == 2 ? -kGuardBand : kGuardBand;
        next.push_back(m);
      }
    }
    poly.swap(next);
  }
  int tw = 1, th = 1;
  TexelSize(texture, tw, th);
  for (Corner& p : poly) {
    p.x = std::clamp(p.x, -kGuardBand, kGuardBand);
    p.y = std::clamp(p.y, -kGuardBand, kGuardBand);
    p.Fix(tw, th);
  }
  for (size_t i = 1; i + 1 < poly.size(); ++i)
    ClippedTriangle(target, poly[0], poly[i], poly[i + 1], texture, state);
}

namespace {

// An edge's bound on the row's span: a quotient of its edge value and its x slope, stepped
// from row to row by whole parts and remainders, with no division.
struct EdgeBound {
  int kind;      // 0 the edge is level (all or nothing), 1 it bounds from the left, 2 the right
  int64_t e;     // level edges: the edge value less the bias
  int64_t q, r;  // the quotient (first pixel past x0 inside, or last inside) and remainder
  int64_t stepQ, stepR, divisor;
  int64_t ey;  // the edge value's change per row
};

}  // namespace

// A triangle set up for its span loops, with the walk of its edges from row to row.
struct Raster3D::Walk {
  raster::SpanTriangle t;
  EdgeBound bounds[3];
  int64_t x0, x1, y0, y1;
  // The corners snapped, in the order given, and whether the second and third swap places
  // to turn the triangle clockwise. The edges are set up from these only when the rows are
  // walked (the halves of a rectangle are drawn without).
  int64_t snappedX[3], snappedY[3];
  bool swapped;
  // The exact planes of depth and texture positions: the value at snapped position X, Y is
  // a0 + ((X - x0) * gx + (Y - y0) * gy) / det. A quad's other half whose corners lie on one
  // takes its integers as they are.
  struct Exact {
    __int128 gx, gy;
    int64_t a0;
    int64_t at[3];  // the values at its corners
  };
  Exact exact[3];  // z, u, v (u and v where exactTexture)
  bool exactTexture;
  int64_t exactX0, exactY0, det;
  int64_t cornerX[3], cornerY[3];  // the corners of the exact forms
  bool OnPlane(const Exact& e, int64_t a, int64_t x, int64_t y) const {
    // A quad's halves share two corners, where the plane's value is known.
    for (int i = 0; i < 3; ++i)
      if (x == cornerX[i] && y == cornerY[i]) return a == e.at[i];
    const __int128 left = __int128(a - e.a0) * det;
    if (int64_t(e.gx) == e.gx && int64_t(e.gy) == e.gy)  // mostly: one product each
      return left == __int128(x - exactX0) * int64_t(e.gx) + __int128(y - exactY0) * int64_t(e.gy);
    return left == __int128(x - exactX0) * e.gx + __int128(y - exactY0) * e.gy;
  }

  // Sets the edges' bounds up for the walk, from y0 on.
  void BeginEdges() {
    auto divFloor = [](int64_t n, int64_t d) {
      return n / d - ((n % d != 0) && ((n < 0) != (d < 0)));
    };
    const int order[3] = {0, swapped ? 2 : 1, swapped ? 1 : 2};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) X[i] = snappedX[order[i]], Y[i] = snappedY[order[i]];
    // Edge k runs from vertex k to vertex k+1; inside is positive. Top and left edges own the
    // pixels whose centres lie exactly on them. Each edge's value at x0, y0 and its changes per
    // pixel step in x and y, with the bias of the fill rule:
    int64_t rowStart[3], ex[3], ey[3], bias[3];
    for (int k = 0; k < 3; ++k) {
      const int n = (k + 1) % 3;
      const int64_t dx = X[n] - X[k], dy = Y[n] - Y[k];
      ex[k] = -dy * kSub;  // change per pixel step in x
      ey[k] = dx * kSub;   // change per pixel step in y
      bias[k] = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
      rowStart[k] = dx * (y0 * kSub - Y[k]) - dy * (x0 * kSub - X[k]);
    }
    for (int k = 0; k < 3; ++k) {
      EdgeBound& b = bounds[k];
      const int64_t step = ex[k];
      if (step == 0) {
        b = {0, rowStart[k] - bias[k], 0, 0, 0, 0, 1, ey[k]};
      } else if (step > 0) {
        // need = bias - e; q = ceil(need / step), need = q * step - r with 0 <= r < step.
        const int64_t need = bias[k] - rowStart[k];
        const int64_t q = -divFloor(-need, step);
        const int64_t a = divFloor(ey[k], step);
        b = {1, 0, q, q * step - need, a, ey[k] - a * step, step, ey[k]};
      } else {
        // room = e - bias; q = floor(room / -step), room = q * -step + r with 0 <= r < -step.
        const int64_t room = rowStart[k] - bias[k], d = -step;
        const int64_t q = divFloor(room, d);
        const int64_t a = divFloor(ey[k], d);
        b = {2, 0, q, room - q * d, a, ey[k] - a * d, d, ey[k]};
      }
    }
  }

  // The span of the next row, from y0 on, one call a row (after BeginEdges); false when the
  // row has none.
  bool Span(int64_t& from, int64_t& to) {
    from = x0, to = x1;
    for (EdgeBound& b : bounds) {
      switch (b.kind) {
        case 0:
          if (b.e < 0) from = to + 1;
          b.e += b.ey;
          break;
        case 1:
          if (b.q > 0) from = std::max(from, x0 + b.q);
          // need falls by ey: q -= stepQ, r += stepR, carrying into q.
          b.q -= b.stepQ;
          b.r += b.stepR;
          if (b.r >= b.divisor) b.r -= b.divisor, b.q -= 1;
          break;
        default:
          if (b.q < 0)
            from = to + 1;
          else
            to = std::min(to, x0 + b.q);
          b.q += b.stepQ;
          b.r += b.stepR;
          if (b.r >= b.divisor) b.r -= b.divisor, b.q += 1;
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

void Raster3D::ClippedTriangle(Surface& target, const Corner& a, const Corner& b, const Corner& c,
                               const Surface* texture, const RasterState& state) {
  Walk walk;
  if (Prepare(target, a, b, c, texture, state, walk)) walk.Draw();
}

void Raster3D::PrefetchRows(float top, float bottom, float left) const {
  // The rows' depth descriptions the quad will take its spans into are asked for now, to
  // have arrived once its halves are set up (the corners are inside the guard band).
  if (width_ <= 0) return;
  const int from = std::clamp(int(top), 0, height_), to = std::clamp(int(bottom) + 1, 0, height_);
  const size_t words = CoverWords(width_);
  const size_t word = size_t(std::clamp(int(left), 0, width_ - 1)) / 64;
  // Each line of the rows' descriptions once, the last included.
  const char* const rows = reinterpret_cast<const char*>(rows_.data());
  const size_t end = size_t(to) * sizeof(raster::DepthRow);
  for (size_t at = size_t(from) * sizeof(raster::DepthRow); at < end; at += 64)
    __builtin_prefetch(rows + at, 1);
  if (from < to) __builtin_prefetch(rows + end - 1, 1);
  // The words of the marks that the quad's leftmost pixel falls in, and the word after it,
  // on every row of the quad (each word of every row lies side by side).
  for (size_t w = word; from < to && w < std::min(word + 2, words); ++w) {
    const char* const marks = reinterpret_cast<const char*>(cover_.data() + w * size_t(height_));
    for (size_t at = size_t(from) * 8; at < size_t(to) * 8; at += 64)
      __builtin_prefetch(marks + at, 1);
    __builtin_prefetch(marks + size_t(to) * 8 - 1, 1);
  }
}

void Raster3D::TrianglePair(Surface& target, const Corner* c, const Corner* const* d,
                            const Surface* texture, const RasterState& state) {
  {
    float top = c[0].y, bottom = c[0].y, left = c[0].x;
    for (const Corner* corner : {&c[1], &c[2], d[0], d[1], d[2]}) {
      top = std::min(top, float(corner->y)), bottom = std::max(bottom, float(corner->y));
      left = std::min(left, float(corner->x));
    }
    PrefetchRows(top, bottom, left);
  }
  Walk first, second;
  const bool one = Prepare(target, c[0], c[1], c[2], texture, state, first);
  // Most quads: the other half of an axis-aligned rectangle in the first half's exact planes,
  // of its colours and state, whose pixels are then drawn with the first's, row by row.
  raster::PixelBox box;
  if (one && raster::FlatRectanglesAllowed() && OtherHalf(target, first, d, state, box)) {
    raster::SpanDrawer(first.t, 0).Rows(box.top, box.bottom, box.left, box.right);
    return;
  }
  const bool two =
      Prepare(target, *d[0], *d[1], *d[2], texture, state, second, one ? &first : nullptr);
  if (!one || !two) {
    if (one || two) (one ? first : second).Draw();
    return;
  }
  // The two halves of an axis-aligned rectangle give every row of it the same span, found
  // once instead of by walking their edges.
  auto rectangle = [&](raster::PixelBox& box) {
    if (!raster::FlatRectanglesAllowed()) return false;
    int64_t x[6], y[6];
    for (int i = 0; i < 3; ++i) {
      x[i] = first.snappedX[i], y[i] = first.snappedY[i];
      x[i + 3] = second.snappedX[i], y[i + 3] = second.snappedY[i];
    }
    const raster::PixelBox bounds{std::min(first.x0, second.x0), std::min(first.y0, second.y0),
                                  std::max(first.x1, second.x1), std::max(first.y1, second.y1)};
    return raster::HalvesOfRectangle(x, y, bounds, box);
  };
  // Halves in one exact plane (the same integers for every attribute) and of the same filter
  // give each pixel the same values whichever of them draws it: the two touching spans of a
  // row are drawn as one, and a rectangle's rows without walking its edges.
  auto samePlanes = [](const raster::SpanTriangle& t, const raster::SpanTriangle& o) {
    if (!(t.z == o.z) || t.specular != o.specular || t.textured != o.textured) return false;
    for (int i = 0; i < 4; ++i)
      if (!(t.d[i] == o.d[i])) return false;
    for (int i = 0; i < 3 && t.specular; ++i)
      if (!(t.s[i] == o.s[i])) return false;
    return !t.textured ||
           (t.affine && o.affine && t.filter == o.filter && t.u == o.u && t.v == o.v);
  };
  const bool joined = samePlanes(first.t, second.t);
  raster::SpanDrawer spansOne(first.t, 0);
  if (joined && rectangle(box)) {
    spansOne.Rows(box.top, box.bottom, box.left, box.right);
    return;
  }
  // Every row's first span before its second: each pixel, and each row's depth description,
  // sees the same writes in the same order as one triangle after the other, but the rows of
  // a quad are written in one pass.
  // The second half's drawer, set up where its spans are drawn on their own.
  std::optional<raster::SpanDrawer> ownDrawer;
  auto spansTwo = [&]() -> raster::SpanDrawer& {
    if (!ownDrawer) ownDrawer.emplace(second.t, 1);
    return *ownDrawer;
  };
  // Where the two spans of a row meet and both draw one colour at one depth (a flat quad),
  // rows that such spans cover whole, where the rows are one block of memory and every pixel
  // passes, are written as one span once their depths are taken in (rows never share a pixel,
  // so the order of their writes does not matter).
  // (A drawer the same as itself draws one colour at one depth.)
  const bool flat = joined && !first.t.textured && spansOne.SameAs(spansOne);
  first.BeginEdges();
  second.BeginEdges();
  raster::SpanDrawer& drawerTwo = spansTwo();
  const int bytes = first.t.bytes;
  const int64_t rowPixels = first.t.pitch / bytes;
  const bool blocks = flat && first.t.pitch % bytes == 0 && spansOne.WritesWhole();
  const int64_t maxRows = blocks ? (int64_t(1) << 30) / rowPixels : 0;
  int64_t blockY = 0, blockRows = 0;
  int64_t from1 = 0, to1 = -1, from2 = 0, to2 = -1;
  for (int64_t y = std::min(first.y0, second.y0); y <= std::max(first.y1, second.y1); ++y) {
    const bool one = y >= first.y0 && y <= first.y1 && first.Span(from1, to1);
    const bool two = y >= second.y0 && y <= second.y1 && second.Span(from2, to2);
    if (flat && one && two && (to1 + 1 == from2 || to2 + 1 == from1)) {
      const int64_t from = std::min(from1, from2), to = std::max(to1, to2);
      if (blocks && from == 0 && to == rowPixels - 1 && blockRows < maxRows &&
          spansOne.PassesWhole(y, from, to)) {
        if (!blockRows) blockY = y;
        ++blockRows;
        continue;
      }
      spansOne.Row(y, from, to);
    } else if (joined && one && two && (to1 + 1 == from2 || to2 + 1 == from1)) {
      spansOne.Row(y, std::min(from1, from2), std::max(to1, to2));
    } else {
      if (one) spansOne.Row(y, from1, to1);
      if (two) drawerTwo.Row(y, from2, to2);
    }
    if (blockRows) spansOne.WriteWhole(blockY, 0, blockRows * rowPixels);
    blockRows = 0;
  }
  if (blockRows) spansOne.WriteWhole(blockY, 0, blockRows * rowPixels);
}

bool Raster3D::PixelBounds(const Surface& target, const RasterState& state, const int64_t* X,
                           const int64_t* Y, int64_t& x0, int64_t& x1, int64_t& y0,
                           int64_t& y1) const {
  const int left = std::max(state.viewport.left, 0), top = std::max(state.viewport.top, 0);
  const int right = std::min({state.viewport.right, target.Width(), width_});
  const int bottom = std::min({state.viewport.bottom, target.Height(), height_});
  // Whole pixels at or after, and at or before, a snapped position (arithmetic shifts).
  static_assert(kSub == 16);
  auto ceilPixel = [](int64_t n) { return (n + kSub - 1) >> 4; };
  auto floorPixel = [](int64_t n) { return n >> 4; };
  x0 = std::max<int64_t>(ceilPixel(std::min(X[0], std::min(X[1], X[2]))), left);
  x1 = std::min<int64_t>(floorPixel(std::max(X[0], std::max(X[1], X[2]))), right - 1);
  y0 = std::max<int64_t>(ceilPixel(std::min(Y[0], std::min(Y[1], Y[2]))), top);
  y1 = std::min<int64_t>(floorPixel(std::max(Y[0], std::max(Y[1], Y[2]))), bottom - 1);
  return x0 <= x1 && y0 <= y1;
}

bool Raster3D::OtherHalf(const Surface& target, const Walk& first, const Corner* const* d,
                         const RasterState& state, raster::PixelBox& box) const {
  const raster::SpanTriangle& t = first.t;
  const int64_t X[3] = {d[0]->X, d[1]->X, d[2]->X}, Y[3] = {d[0]->Y, d[1]->Y, d[2]->Y};
  const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0 || (area < 0 && state.cullCounterClockwise)) return false;
  int64_t x0, x1, y0, y1;
  if (!PixelBounds(target, state, X, Y, x0, x1, y0, y1)) return false;
  int64_t x[6], y[6];
  for (int i = 0; i < 3; ++i) {
    x[i] = first.snappedX[i], y[i] = first.snappedY[i];
    x[i + 3] = X[i], y[i + 3] = Y[i];
  }
  const raster::PixelBox bounds{std::min(first.x0, x0), std::min(first.y0, y0),
                                std::max(first.x1, x1), std::max(first.y1, y1)};
  if (!raster::HalvesOfRectangle(x, y, bounds, box)) return false;
  // Its planes: its corners on the first half's exact ones.
  for (int k = 0; k < 3; ++k)
    if (!first.OnPlane(first.exact[0], d[k]->Z, X[k], Y[k])) return false;
  if (t.textured) {
    if (!t.affine || !first.exactTexture) return false;
    for (int k = 0; k < 3; ++k)
      if (d[k]->q != 1 || !first.OnPlane(first.exact[1], d[k]->U, X[k], Y[k]) ||
          !first.OnPlane(first.exact[2], d[k]->V, X[k], Y[k]))
        return false;
  }
  // Its colours: one, the first half's (flat shading: its own first corner's).
  auto one = [&](const int64_t* first3, const int64_t* second3, const int64_t* third3, int n,
                 const raster::FixedPlane* planes) {
    for (int i = 0; i < n; ++i)
      if (!planes[i].Level() || planes[i].a00 != first3[i] ||
          (state.gouraud && (second3[i] != first3[i] || third3[i] != first3[i])))
        return false;
    return true;
  };
  if (!one(d[0]->D, d[1]->D, d[2]->D, 4, t.d)) return false;
  bool specular = false;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) specular = specular || d[k]->s[i] != 0;
  specular = specular && state.specular;
  return specular == t.specular && (!specular || one(d[0]->S, d[1]->S, d[2]->S, 3, t.s));
}

void Raster3D::TakeStates(raster::SpanTriangle& t, const RasterState& state) {
  t.alphaOnly = state.textureAlphaOnly;
  t.zTest = state.zTest;
  t.blend = state.alphaBlend;
  t.src = state.srcBlend;
  t.dst = state.dstBlend;
  t.dither = state.dither;
  t.depth = depth_.data();
  t.depthPitch = size_t(width_);
  t.depthWidth = width_;
  t.rows = rows_.data();
}

bool Raster3D::Prepare(Surface& target, const Corner& a, const Corner& b0, const Corner& c0,
                       const Surface* texture, const RasterState& state, Walk& walk,
                       const Walk* likeWalk) {
  const raster::SpanTriangle* like = likeWalk ? &likeWalk->t : nullptr;
  int64_t X[3] = {a.X, b0.X, c0.X};
  int64_t Y[3] = {a.Y, b0.Y, c0.Y};
  for (int i = 0; i < 3; ++i) walk.snappedX[i] = X[i], walk.snappedY[i] = Y[i];
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return false;
  const Corner* v[3] = {&a, &b0, &c0};
  walk.swapped = area < 0;
  if (area < 0) {
    // Counter-clockwise on the screen: the back of the triangle.
    if (state.cullCounterClockwise) return false;
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    std::swap(v[1], v[2]);
    area = -area;
  }
  int64_t x0, x1, y0, y1;
  if (!PixelBounds(target, state, X, Y, x0, x1, y0, y1)) return false;

  const Corner &p0 = *v[0], &p1 = *v[1], &p2 = *v[2];
  raster::SpanTriangle& t = walk.t;
  if (like) {
    // The other half of a quad: the same target, texture and state.
    t.textured = like->textured, t.texture = like->texture;
    t.pixels = like->pixels, t.pixelsEnd = like->pixelsEnd, t.pitch = like->pitch;
    t.bytes = like->bytes, t.hasAlpha = like->hasAlpha;
  } else {
    t.textured = raster::Bind(texture, t.texture);
    t.pixels = target.Lock(t.pitch);
    if (!t.pixels) return false;
    t.pixelsEnd = t.pixels + ptrdiff_t(t.pitch) * target.Height();
    t.bytes = target.BytesPerPixel();
    t.hasAlpha = target.Masks().alpha != 0;
  }

  // Every attribute's plane over whole pixels, exact from the snapped corners and rounded
  // once: the same corners give the same integers, whichever triangle they belong to.
  const int64_t dX1 = X[1] - X[0], dY1 = Y[1] - Y[0], dX2 = X[2] - X[0], dY2 = Y[2] - Y[0];
  const int64_t det = area;
  walk.exactX0 = X[0], walk.exactY0 = Y[0], walk.det = det;
  for (int i = 0; i < 3; ++i) walk.cornerX[i] = X[i], walk.cornerY[i] = Y[i];
  walk.exactTexture = false;
  // `which`: the plane whose exact form is kept (z, u, v), or taken from the quad's other
  // half where this triangle's corners lie on it.
  auto fixed = [&](int64_t a0, int64_t a1, int64_t a2, int which = -1) {
    if (which >= 0 && likeWalk && (which == 0 || likeWalk->exactTexture)) {
      const Walk::Exact& e = likeWalk->exact[which];
      if (likeWalk->OnPlane(e, a0, X[0], Y[0]) && likeWalk->OnPlane(e, a1, X[1], Y[1]) &&
          likeWalk->OnPlane(e, a2, X[2], Y[2])) {
        const raster::SpanTriangle& o = likeWalk->t;
        return which == 0 ? o.z : which == 1 ? o.u : o.v;
      }
    }
    // (Only the first half's exact forms are asked for.)
    if (a0 == a1 && a0 == a2) {
      if (which >= 0) walk.exact[which] = {0, 0, a0, {a0, a0, a0}};
      return raster::FixedPlane{a0, 0, 0};
    }
    const __int128 da1 = a1 - a0, da2 = a2 - a0;
    const __int128 gx = da1 * dY2 - da2 * dY1, gy = da2 * dX1 - da1 * dX2;
    if (which >= 0) walk.exact[which] = {gx, gy, a0, {a0, a1, a2}};
    constexpr int64_t kSlope = raster::kSlopeLimit, kValue = raster::kValueLimit;
    return raster::FixedPlane{
        Limit(RoundDiv(__int128(a0) * det - __int128(X[0]) * gx - __int128(Y[0]) * gy, det),
              kValue),
        Limit(RoundDiv(kSub * gx, det), kSlope), Limit(RoundDiv(kSub * gy, det), kSlope)};
  };
  t.z = fixed(p0.Z, p1.Z, p2.Z, 0);
  // Flat shading takes the colours of the triangle's first vertex as it was given; corners of
  // one colour (the same bits) are that colour everywhere.
  auto same = [&](const float* a, const float* b, const float* c, size_t n) {
    return std::memcmp(a, b, n * sizeof(float)) == 0 && std::memcmp(a, c, n * sizeof(float)) == 0;
  };
  const bool flat = !state.gouraud;
  const bool sameDiffuse = same(p0.d, p1.d, p2.d, 4), sameSpecular = same(p0.s, p1.s, p2.s, 3);
  const Corner& one = flat ? a : p0;
  for (int i = 0; i < 4; ++i) {
    const int64_t c = one.D[i];
    t.d[i] = flat || sameDiffuse ? raster::FixedPlane{c, 0, 0} : fixed(p0.D[i], p1.D[i], p2.D[i]);
  }
  for (int i = 0; i < 3; ++i) {
    const int64_t c = one.S[i];
    t.s[i] = flat || sameSpecular ? raster::FixedPlane{c, 0, 0} : fixed(p0.S[i], p1.S[i], p2.S[i]);
  }
  bool specular = state.specular;
  if (specular) {
    specular = false;
    for (int i = 0; i < 3; ++i)
      specular = specular || p0.s[i] != 0 || (!sameSpecular && (p1.s[i] != 0 || p2.s[i] != 0));
  }

  // Texture coordinates: planes of texels where the corners share one rhw (q 1), else the
  // double planes of u * q, v * q and q, divided at each pixel.
  t.affine = p0.q == 1 && p1.q == 1 && p2.q == 1;
  t.filter = state.magFilter;
  if (t.textured && t.affine) {
    t.u = fixed(p0.U, p1.U, p2.U, 1);
    t.v = fixed(p0.V, p1.V, p2.V, 2);
    walk.exactTexture = true;
    // Minification when one pixel covers more than one texel.
    const __int128 texels = __int128(t.u.ax) * t.v.ay - __int128(t.u.ay) * t.v.ax;
    if ((texels < 0 ? -texels : texels) > (__int128(1) << 32)) t.filter = state.minFilter;
  } else if (t.textured) {
    const double ax = double(X[0]) / kSub, ay = double(Y[0]) / kSub;
    const double bx = double(X[1]) / kSub - ax, by = double(Y[1]) / kSub - ay;
    const double cx = double(X[2]) / kSub - ax, cy = double(Y[2]) / kSub - ay;
    const double ddet = bx * cy - by * cx;
    auto plane = [&](double a0, double a1, double a2) {
      double da1 = a1 - a0, da2 = a2 - a0;
      double gx = da1 * cy - da2 * by, gy = da2 * bx - da1 * cx;
      // The same value at every corner gives slopes of zero.
      if (da1 != 0 || da2 != 0) gx /= ddet, gy /= ddet;
      return raster::Plane{a0 - gx * ax - gy * ay, gx, gy};
    };
    t.q = plane(p0.q, p1.q, p2.q);
    t.uq = plane(p0.uq, p1.uq, p2.uq);
    t.vq = plane(p0.vq, p1.vq, p2.vq);
    const raster::Plane &pq = t.q, &pu = t.uq, &pv = t.vq;
    if (state.minFilter != state.magFilter) {
      double q = pq.At(double(x0 + x1) / 2, double(y0 + y1) / 2);
      if (q != 0) {
        double texels =
            std::fabs(pu.dx * pv.dy - pu.dy * pv.dx) / (q * q) * t.texture.width * t.texture.height;
        if (texels > 1.0) t.filter = state.minFilter;
      }
    }
  }
  t.left = x0, t.right = x1, t.top = y0, t.bottom = y1;
  t.specular = specular;
  TakeStates(t, state);
  walk.x0 = x0, walk.x1 = x1, walk.y0 = y0, walk.y1 = y1;
  return true;
}

void Raster3D::Plot(Surface& target, int x, int y, const Corner& c, const Surface* texture,
                    const RasterState& state, TextureFilter filter) {
  int left = std::max(state.viewport.left, 0), top = std::max(state.viewport.top, 0);
  int right = std::min({state.viewport.right, target.Width(), width_});
  int bottom = std::min({state.viewport.bottom, target.Height(), height_});
  if (x < left || y < top || x >= right || y >= bottom) return;
  Materialize(y);
  float& zr = depth_[size_t(y) * size_t(width_) + size_t(x)];
  // The point's attributes in the fixed-point units of the planes.
  const float z = raster::DepthAt(FixedDepth(c.z));
  if (state.zTest && !(z <= zr)) return;
  // One pixel through the pixel loops, its colours as constants.
  int pitch = 0;
  uint8_t* pixels = target.Lock(pitch);
  if (!pixels) return;
  raster::RunState s;
  s.bytes = target.BytesPerPixel();
  s.hasAlpha = target.Masks().alpha != 0;
  s.dither = state.dither && s.bytes == 2;
  raster::Texture tex;
  s.textured = raster::Bind(texture, tex) && c.q != 0;
  int64_t u = 0, v = 0;
  if (s.textured) {
    s.texture = {tex.pixels, tex.pitch, tex.width, tex.height, tex.format};
    s.filter = filter;
    s.coords = raster::RunCoords::PerPixel;
    u = FixedTexel(c.uq / c.q, tex.width), v = FixedTexel(c.vq / c.q, tex.height);
  }
  s.blend = state.alphaBlend;
  s.src = state.srcBlend, s.dst = state.dstBlend;
  s.alphaOnly = state.textureAlphaOnly;
  s.diffuse = raster::RunColour::Constant;
  s.specular = state.specular ? raster::RunColour::Constant : raster::RunColour::None;
  auto channel = [](float f) {
    return uint32_t(Clamp255(int(std::clamp(std::round(f), -1.0f, 256.0f))));
  };
  raster::Run r;
  r.target = pixels + ptrdiff_t(y) * pitch + ptrdiff_t(x) * s.bytes;
  r.x = x, r.y = y, r.n = 1;
  r.u = &u, r.v = &v;
  r.diffuse =
      channel(c.d[0]) << 24 | channel(c.d[1]) << 16 | channel(c.d[2]) << 8 | channel(c.d[3]);
  r.specular = channel(c.s[0]) << 16 | channel(c.s[1]) << 8 | channel(c.s[2]);
  raster::DrawRun(raster::ChooseRun(s), s, r);
  if (state.zTest) {
    zr = z;
    float& lowest = rows_[size_t(y)].min;
    lowest = std::min(lowest, z);
  }
}

void Raster3D::Line(Surface& target, const Corner& a, const Corner& b, const Surface* texture,
                    const RasterState& state) {
  for (const Corner* p : {&a, &b})
    if (!(std::fabs(p->x) < kFarLimit && std::fabs(p->y) < kFarLimit)) return;
  Corner from = a, to = b;
  // Lines are cut to the guard band first, so the step count stays bounded.
  for (int side = 0; side < 4; ++side) {
    auto dist = [side](const Corner& p) { return GuardDistance(p, side); };
    double da = dist(from), db = dist(to);
    if (da < 0 && db < 0) return;
    if (da < 0)
      from = Corner::Lerp(from, to, da / (da - db));
    else if (db < 0)
      to = Corner::Lerp(from, to, da / (da - db));
  }
  for (Corner* p : {&from, &to}) {
    p->x = std::clamp(p->x, -kGuardBand, kGuardBand);
    p->y = std::clamp(p->y, -kGuardBand, kGuardBand);
  }
  double steps = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
  int n = int(std::ceil(steps));
  // Only the part of the line that can touch the target is walked.
  n = std::min(n, 2 * (width_ + height_) + int(2 * kGuardBand * 2));
  for (int i = 0; i <= n; ++i) {
    Corner p = n ? Corner::Lerp(from, to, double(i) / n) : from;
    int x = int(std::floor(p.x + 0.5)), y = int(std::floor(p.y + 0.5));
    Plot(target, x, y, p, texture, state, state.magFilter);
  }
}

}  // namespace platform
