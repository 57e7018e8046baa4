// A triangle inside the guard band set up for drawing: its pixel bounds, its attributes'
// planes, the state's settings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster3d_corner.h"
#include "platform/raster3d/raster3d_fixed.h"
#include "platform/raster3d/raster3d_span.h"
#include "platform/raster3d/raster3d_walk.h"

namespace platform {

constexpr int64_t kSub = raster::kSubpixels;

bool Raster3D::PixelBounds(const Surface& target, const RasterState& state, const int64_t* X,
                           const int64_t* Y, int64_t& x0, int64_t& x1, int64_t& y0,
                           int64_t& y1) const {
  const Rect area = DrawArea(target, state);
  using raster::CeilPixel;
  using raster::FloorPixel;
  x0 = std::max<int64_t>(CeilPixel(std::min(X[0], std::min(X[1], X[2]))), area.left);
  x1 = std::min<int64_t>(FloorPixel(std::max(X[0], std::max(X[1], X[2]))), area.right - 1);
  y0 = std::max<int64_t>(CeilPixel(std::min(Y[0], std::min(Y[1], Y[2]))), area.top);
  y1 = std::min<int64_t>(FloorPixel(std::max(Y[0], std::max(Y[1], Y[2]))), area.bottom - 1);
  return x0 <= x1 && y0 <= y1;
}

void Raster3D::TakeStates(raster::SpanTriangle& t, const RasterState& state) {
  t.alphaOnly = state.textureAlphaOnly, t.zTest = state.zTest, t.dither = state.dither;
  t.blend = state.alphaBlend, t.src = state.srcBlend, t.dst = state.dstBlend;
  t.depth = depth_.data(), t.depthPitch = size_t(width_), t.depthWidth = width_;
  t.rows = rows_.data();
}

bool Raster3D::Prepare(Surface& target, const Corner& a, const Corner& b0, const Corner& c0,
                       const Surface* texture, const RasterState& state, Walk& walk,
                       const Walk* likeWalk) {
  const raster::SpanTriangle* like = likeWalk ? &likeWalk->t : nullptr;
  int64_t X[3] = {a.X, b0.X, c0.X};
  int64_t Y[3] = {a.Y, b0.Y, c0.Y};
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return false;
  const Corner* v[3] = {&a, &b0, &c0};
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
    t.pixels = like->pixels, t.pitch = like->pitch;
    t.bytes = like->bytes, t.hasAlpha = like->hasAlpha;
  } else {
    t.textured = raster::Bind(texture, t.texture);
    t.pixels = target.Lock(t.pitch);
    if (!t.pixels) return false;
    t.bytes = target.BytesPerPixel();
    t.hasAlpha = target.Masks().alpha != 0;
  }

  // Every attribute's plane over whole pixels, exact from the snapped corners and rounded
  // once: the same corners give the same integers, whichever triangle they belong to.
  const int64_t dX1 = X[1] - X[0], dY1 = Y[1] - Y[0], dX2 = X[2] - X[0], dY2 = Y[2] - Y[0];
  const int64_t det = area;
  walk.det = det;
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
    return raster::PlaneOf(a0, X[0], Y[0], gx, gy, det);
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
  for (int i = 0; i < 4; ++i)
    t.d[i] =
        flat || sameDiffuse ? raster::FixedPlane{one.D[i], 0, 0} : fixed(p0.D[i], p1.D[i], p2.D[i]);
  for (int i = 0; i < 3; ++i)
    t.s[i] = flat || sameSpecular ? raster::FixedPlane{one.S[i], 0, 0}
                                  : fixed(p0.S[i], p1.S[i], p2.S[i]);
  bool specular = false;
  for (int i = 0; i < 3 && state.specular; ++i)
    specular = specular || p0.s[i] != 0 || (!sameSpecular && (p1.s[i] != 0 || p2.s[i] != 0));

  // Texture coordinates: planes of texels where the corners share one rhw (q 1), else the
  // double planes of u * q, v * q and q, divided at each pixel.
  t.affine = p0.q == 1 && p1.q == 1 && p2.q == 1;
  t.filter = state.magFilter;
  if (t.textured && t.affine) {
    t.u = fixed(p0.U, p1.U, p2.U, 1);
    t.v = fixed(p0.V, p1.V, p2.V, 2);
    walk.exactTexture = true;
    if (raster::Minifies(t.u, t.v)) t.filter = state.minFilter;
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
  t.left = x0, t.right = x1;
  t.specular = specular;
  TakeStates(t, state);
  walk.x0 = x0, walk.x1 = x1, walk.y0 = y0, walk.y1 = y1;
  return true;
}

}  // namespace platform
