#include "platform/raster3d_model_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace raster3d_model {

using platform::BlendFactor;
using platform::FillMode;
using platform::PixelFormat;

namespace {

using i64 = int64_t;
using i128 = __int128;

// Corners farther than this from the origin are clipped away before snapping, so the integer
// edge and plane arithmetic cannot overflow.
constexpr double kGuardBand = double(1 << 20);
// Corners farther than this drop their triangle: clipping could not place the cut precisely.
constexpr double kFarLimit = 1e12;
// Corners snap to sixteenths of a pixel.
constexpr i64 kSub = 16;
// Limits of plane gradients, plane values at the origin and texel positions.
constexpr i64 kMaxStep = i64(1) << 40;
constexpr i64 kMaxValue = i64(1) << 62;
constexpr double kMaxTexel = double(i64(1) << 46);

struct Argb {
  int a, r, g, b;
};

Argb Unpack(uint32_t c) {
  return {int(c >> 24), int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
}
int Expand4(uint32_t v) { return int(v * 17); }
int Expand5(uint32_t v) { return int(v << 3 | v >> 2); }
int Expand6(uint32_t v) { return int(v << 2 | v >> 4); }
int Clamp255(i64 v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); }

// Round to nearest, ties away from zero; d > 0.
i128 RoundDiv(i128 n, i128 d) {
  const i128 m = n < 0 ? -n : n, q = (2 * m + d) / (2 * d);
  return n < 0 ? -q : q;
}
i64 Limit(i128 v, i64 limit) { return i64(v < -limit ? -limit : v > limit ? limit : v); }

// A texel (or a target's pixel) as 8-bit channels; formats without alpha are opaque.
Argb Texel(const uint8_t* row, int x, PixelFormat f) {
  uint16_t p = 0;
  uint32_t q = 0;
  const bool wide = f == PixelFormat::Xrgb8888 || f == PixelFormat::Argb8888;
  wide ? std::memcpy(&q, row + x * 4, 4) : std::memcpy(&p, row + x * 2, 2);
  switch (f) {
    case PixelFormat::Rgb565:
      return {255, Expand5(p >> 11), Expand6(p >> 5 & 63), Expand5(p & 31)};
    case PixelFormat::Argb4444:
      return {Expand4(p >> 12), Expand4(p >> 8 & 15), Expand4(p >> 4 & 15), Expand4(p & 15)};
    case PixelFormat::Argb1555:
      return {p & 0x8000 ? 255 : 0, Expand5(p >> 10 & 31), Expand5(p >> 5 & 31), Expand5(p & 31)};
    case PixelFormat::Xrgb8888:
      return Unpack(q | 0xFF000000u);
    case PixelFormat::Argb8888:
      return Unpack(q);
  }
  return {255, 255, 255, 255};
}

// i mod size, in 0..size-1 for negative i too: textures repeat.
int Wrap(i64 i, int size) {
  const i64 m = i % size;
  return int(m < 0 ? m + size : m);
}

struct Texture {
  const uint8_t* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
  PixelFormat format = PixelFormat::Argb8888;

  bool Bind(const Surface* s) {
    if (!s || s->IsLost() || s->Width() <= 0 || s->Height() <= 0) return false;
    pixels = s->Lock(pitch);
    width = s->Width(), height = s->Height(), format = s->Format();
    return pixels != nullptr;
  }
  Argb At(int x, int y) const { return Texel(pixels + ptrdiff_t(y) * pitch, x, format); }

  // U, V: texel positions with 16 fractional bits. Point: the texel they lie in. Linear: the
  // four texels around them less half a texel, weighted in 256ths.
  Argb Sample(i64 U, i64 V, TextureFilter filter) const {
    if (filter == TextureFilter::Point) return At(Wrap(U >> 16, width), Wrap(V >> 16, height));
    U -= 1 << 15, V -= 1 << 15;
    const int x0 = Wrap(U >> 16, width), x1 = x0 + 1 == width ? 0 : x0 + 1;
    const int y0 = Wrap(V >> 16, height), y1 = y0 + 1 == height ? 0 : y0 + 1;
    const int wx = int((U >> 8) & 255), wy = int((V >> 8) & 255);
    const Argb p00 = At(x0, y0), p10 = At(x1, y0), p01 = At(x0, y1), p11 = At(x1, y1);
    auto mix = [&](int c00, int c10, int c01, int c11) {
      const int top = c00 * (256 - wx) + c10 * wx, bottom = c01 * (256 - wx) + c11 * wx;
      return (top * (256 - wy) + bottom * wy + 32768) >> 16;
    };
    return {mix(p00.a, p10.a, p01.a, p11.a), mix(p00.r, p10.r, p01.r, p11.r),
            mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b)};
  }
};

// Zero, One, SrcAlpha, InvSrcAlpha, DestColor, InvDestColor, of the source alpha and the
// target's channel.
int Factor(BlendFactor f, int srcAlpha, int dst) {
  const int factors[] = {0, 255, srcAlpha, 255 - srcAlpha, dst, 255 - dst};
  return factors[size_t(f)];
}

constexpr int kDither4x4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// An 8-bit channel as `bits` bits, with the place's threshold (0..15) of a level added.
int Dither(int c, int bits, int threshold) {
  return (c - (c >> bits) + (threshold >> (bits - 4))) >> (8 - bits);
}

// The colour stages of one pixel at x, y of the target, shared by triangles and points.
// `tex` is the texel (white without a texture), `d` the diffuse and `s` the specular colour.
void Shade(uint8_t* p, int bytes, bool hasAlpha, int x, int y, Argb tex, const Argb& d,
           const Argb* s, const RasterState& state) {
  // Modulate: texel times diffuse over 255, truncated; alpha from the texture alone when asked.
  Argb c{state.textureAlphaOnly ? tex.a : tex.a * d.a / 255, tex.r * d.r / 255, tex.g * d.g / 255,
         tex.b * d.b / 255};
  // Specular: added, limited to 255.
  if (s)
    c.r = std::min(255, c.r + s->r), c.g = std::min(255, c.g + s->g),
    c.b = std::min(255, c.b + s->b);
  // Blend: source and target by their factors, the target's own alpha kept; else opaque.
  if (state.alphaBlend) {
    const Argb t = Texel(p, 0, bytes == 2 ? PixelFormat::Rgb565 : PixelFormat::Argb8888);
    auto mix = [&](int sc, int tc) {
      return Clamp255(
          (sc * Factor(state.srcBlend, c.a, tc) + tc * Factor(state.dstBlend, c.a, tc) + 127) /
          255);
    };
    c = {t.a, mix(c.r, t.r), mix(c.g, t.g), mix(c.b, t.b)};
  } else {
    c.a = 255;
  }
  // Store: 16-bit 5-6-5 truncated or (dither on) ordered 4 x 4; 32-bit targets without
  // alpha get 0 in their top byte.
  if (bytes == 2) {
    uint16_t v = uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
    if (state.dither) {
      const int t = kDither4x4[y & 3][x & 3];
      v = uint16_t(Dither(c.r, 5, t) << 11 | Dither(c.g, 6, t) << 5 | Dither(c.b, 5, t));
    }
    std::memcpy(p, &v, 2);
  } else {
    const uint32_t v = uint32_t(hasAlpha ? c.a : 0) << 24 | uint32_t(c.r) << 16 |
                       uint32_t(c.g) << 8 | uint32_t(c.b);
    std::memcpy(p, &v, 4);
  }
}

// A plane A00 + x * Ax + y * Ay over whole pixels, in an attribute's fixed-point unit.
struct Plane {
  i64 a00 = 0, ax = 0, ay = 0;
  i64 At(i64 x, i64 y) const { return a00 + x * ax + y * ay; }
};

// The exact plane through three corner values at snapped corners X, Y (sixteenths, turned
// clockwise, det > 0), each integer rounded once from its exact rational.
Plane MakePlane(const i64* X, const i64* Y, i64 det, i64 a0, i64 a1, i64 a2) {
  if (a0 == a1 && a0 == a2) return {a0, 0, 0};
  const i128 dX1 = X[1] - X[0], dY1 = Y[1] - Y[0], dX2 = X[2] - X[0], dY2 = Y[2] - Y[0];
  const i128 dA1 = i128(a1) - a0, dA2 = i128(a2) - a0;
  const i128 gx = dA1 * dY2 - dA2 * dY1, gy = dA2 * dX1 - dA1 * dX2;
  const i128 origin = i128(a0) * det - X[0] * gx - Y[0] * gy;
  return {Limit(RoundDiv(origin, det), kMaxValue), Limit(RoundDiv(16 * gx, det), kMaxStep),
          Limit(RoundDiv(16 * gy, det), kMaxStep)};
}

// Texel positions: 16 fractional bits, limited to +-2^46.
i64 TexelUnit(double t, int size) {
  return std::llround(std::clamp(t * size * 65536, -kMaxTexel, kMaxTexel));
}
// Depth: 24 fractional bits, from z limited to +-2^15; read back as a float.
i64 DepthUnit(double z) { return std::llround(std::clamp(z, -32768.0, 32768.0) * 0x1p24); }
float DepthOf(i64 Z) { return float(Z) * 0x1p-24f; }
// Colour channels: 16 fractional bits, read back rounded and limited to 0..255.
i64 ColourUnit(float c) { return std::llround(double(c) * 65536); }
int ChannelOf(i64 C) { return Clamp255((C + (1 << 15)) >> 16); }

// A double plane of the perspective attributes, as the set-up in pixels gives it.
struct DoublePlane {
  double base = 0, dx = 0, dy = 0;
  double At(double x, double y) const { return base + dx * x + dy * y; }
};

}  // namespace

// A corner as the clipper interpolates it (in double, colours as floats): q is the rhw where
// the triangle is perspective, else 1, and uq, vq are the texture coordinates times q.
struct Raster3D::Corner {
  double x, y, z, q, uq, vq;
  float c[7];  // diffuse a, r, g, b, then specular r, g, b

  static Corner From(const Vertex3D& v, bool perspective) {
    const Argb d = Unpack(v.diffuse), s = Unpack(v.specular);
    const double q = perspective ? v.rhw : 1.0;
    return {v.x,
            v.y,
            v.z,
            q,
            double(v.u) * q,
            double(v.v) * q,
            {float(d.a), float(d.r), float(d.g), float(d.b), float(s.r), float(s.g), float(s.b)}};
  }
  static Corner Lerp(const Corner& a, const Corner& b, double t) {
    Corner c;
    c.x = a.x + (b.x - a.x) * t, c.y = a.y + (b.y - a.y) * t, c.z = a.z + (b.z - a.z) * t;
    c.q = a.q + (b.q - a.q) * t, c.uq = a.uq + (b.uq - a.uq) * t, c.vq = a.vq + (b.vq - a.vq) * t;
    for (int i = 0; i < 7; ++i) c.c[i] = float(a.c[i] + (b.c[i] - a.c[i]) * t);
    return c;
  }
  bool Finite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(q) &&
           std::isfinite(uq) && std::isfinite(vq);
  }
  // How far inside side 0 (left), 1 (right), 2 (top) or 3 (bottom) of the guard band.
  double Inside(int side) const {
    return side == 0   ? x + kGuardBand
           : side == 1 ? kGuardBand - x
           : side == 2 ? y + kGuardBand
                       : kGuardBand - y;
  }
};

Raster3D::Raster3D(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      depth_(size_t(width_) * size_t(height_), 1.0f) {}

float Raster3D::Depth(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 1.0f;
  return depth_[size_t(y) * size_t(width_) + size_t(x)];
}

platform::Rect Raster3D::Within(const platform::Rect& a, const Surface& target) const {
  return {std::max(a.left, 0), std::max(a.top, 0), std::min({a.right, target.Width(), width_}),
          std::min({a.bottom, target.Height(), height_})};
}

void Raster3D::Clear(Surface& target, const platform::Rect& area, uint32_t argb, float depth) {
  const platform::Rect r = Within(area, target);
  if (r.left >= r.right || r.top >= r.bottom) return;
  target.Fill(r, target.PixelFromArgb(argb));
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) *DepthAt(x, y) = depth;
}

size_t Raster3D::DrawIndexed(Surface& target, const Vertex3D* vertices, size_t vertexCount,
                             const uint16_t* indices, size_t indexCount, const Surface* texture,
                             const RasterState& state) {
  if (target.IsLost() || !vertices || !indices) return 0;
  size_t drawn = 0;
  for (size_t i = 0; i + 2 < indexCount; i += 3) {
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
      continue;
    const Vertex3D &v0 = vertices[indices[i]], &v1 = vertices[indices[i + 1]],
                   &v2 = vertices[indices[i + 2]];
    // Perspective off, or corners sharing one rhw (as float): texture coordinates are affine.
    const bool affine = !state.perspective || (v0.rhw == v1.rhw && v0.rhw == v2.rhw);
    const Corner c[3] = {Corner::From(v0, !affine), Corner::From(v1, !affine),
                         Corner::From(v2, !affine)};
    if (!c[0].Finite() || !c[1].Finite() || !c[2].Finite()) continue;
    ++drawn;
    Triangle(target, c, affine, texture, state);
  }
  return drawn;
}

void Raster3D::Triangle(Surface& target, const Corner* c, bool affine, const Surface* texture,
                        const RasterState& state) {
  // Points: each corner inside the guard band, at its nearest pixel.
  if (state.fill == FillMode::Points) {
    for (int i = 0; i < 3; ++i)
      if (std::fabs(c[i].x) < kGuardBand && std::fabs(c[i].y) < kGuardBand)
        Plot(target, int(std::floor(c[i].x + 0.5)), int(std::floor(c[i].y + 0.5)), c[i], texture,
             state);
    return;
  }
  // Wireframe: the three sides as lines.
  if (state.fill == FillMode::Wireframe) {
    for (int i = 0; i < 3; ++i) Line(target, c[i], c[(i + 1) % 3], texture, state);
    return;
  }
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(c[i].x) < kFarLimit && std::fabs(c[i].y) < kFarLimit)) return;
    inside = inside && std::fabs(c[i].x) < kGuardBand && std::fabs(c[i].y) < kGuardBand;
  }
  if (inside) return Fill(target, c[0], c[1], c[2], affine, texture, state);
  // Clipped to the guard band's four sides, then fanned out from the first corner.
  std::vector<Corner> poly(c, c + 3), next;
  for (int side = 0; side < 4 && !poly.empty(); ++side) {
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const Corner &a = poly[i], &b = poly[(i + 1) % poly.size()];
      const double da = a.Inside(side), db = b.Inside(side);
      if (da >= 0) next.push_back(a);
      if ((da >= 0) != (db >= 0)) {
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
  for (Corner& p : poly) {
    p.x = std::clamp(p.x, -kGuardBand, kGuardBand);
    p.y = std::clamp(p.y, -kGuardBand, kGuardBand);
  }
  for (size_t i = 1; i + 1 < poly.size(); ++i)
    Fill(target, poly[0], poly[i], poly[i + 1], affine, texture, state);
}

void Raster3D::Fill(Surface& target, const Corner& first, const Corner& b, const Corner& c,
                    bool affine, const Surface* texture, const RasterState& state) {
  // Corners snapped to sixteenths, rounded half away from zero.
  i64 X[3] = {std::llround(first.x * kSub), std::llround(b.x * kSub), std::llround(c.x * kSub)};
  i64 Y[3] = {std::llround(first.y * kSub), std::llround(b.y * kSub), std::llround(c.y * kSub)};
  i64 det = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (det == 0) return;
  const Corner* v[3] = {&first, &b, &c};
  // Counter-clockwise is the back: culled when asked, else turned clockwise.
  if (det < 0) {
    if (state.cullCounterClockwise) return;
    std::swap(X[1], X[2]), std::swap(Y[1], Y[2]), std::swap(v[1], v[2]);
    det = -det;
  }
  // The bounding box of the pixel centres, within the viewport, the target and the depth buffer.
  const platform::Rect box = Within(state.viewport, target);
  const i64 x0 = std::max<i64>((std::min({X[0], X[1], X[2]}) + 15) >> 4, box.left);
  const i64 x1 = std::min<i64>(std::max({X[0], X[1], X[2]}) >> 4, box.right - 1);
  const i64 y0 = std::max<i64>((std::min({Y[0], Y[1], Y[2]}) + 15) >> 4, box.top);
  const i64 y1 = std::min<i64>(std::max({Y[0], Y[1], Y[2]}) >> 4, box.bottom - 1);
  if (x0 > x1 || y0 > y1) return;

  // Integer planes of depth and colours; flat shading takes the first corner as given.
  auto plane = [&](auto unit) {
    return MakePlane(X, Y, det, unit(*v[0]), unit(*v[1]), unit(*v[2]));
  };
  const Plane pz = plane([](const Corner& k) { return DepthUnit(k.z); });
  Plane pc[7];
  for (int i = 0; i < 7; ++i) {
    auto unit = [i](const Corner& k) { return ColourUnit(k.c[i]); };
    pc[i] = state.gouraud ? plane(unit) : Plane{unit(first), 0, 0};
  }
  // Specular only when on and some corner has some.
  bool specular = false;
  for (const Corner* k : v)
    for (int i = 4; i < 7; ++i) specular = specular || (state.specular && k->c[i] != 0);

  // Texture coordinates: affine integer planes of texel positions, or double planes of q,
  // uq, vq in pixels anchored at the origin (perspective). The filter is the minification
  // one where a pixel covers more than one texel.
  Texture tex;
  const bool textured = tex.Bind(texture);
  Plane pu, pv;
  DoublePlane qq, qu, qv;
  TextureFilter filter = state.magFilter;
  if (textured && affine) {
    pu = plane([&](const Corner& k) { return TexelUnit(k.uq, tex.width); });
    pv = plane([&](const Corner& k) { return TexelUnit(k.vq, tex.height); });
    const i128 area = i128(pu.ax) * pv.ay - i128(pu.ay) * pv.ax;
    if ((area < 0 ? -area : area) > (i128(1) << 32)) filter = state.minFilter;
  } else if (textured) {
    const double ax = double(X[0]) / kSub, ay = double(Y[0]) / kSub;
    const double bx = double(X[1]) / kSub - ax, by = double(Y[1]) / kSub - ay;
    const double cx = double(X[2]) / kSub - ax, cy = double(Y[2]) / kSub - ay;
    const double area = bx * cy - by * cx;
    auto dplane = [&](double a0, double a1, double a2) {
      const double da1 = a1 - a0, da2 = a2 - a0;
      const double gx = (da1 * cy - da2 * by) / area, gy = (da2 * bx - da1 * cx) / area;
      return DoublePlane{a0 - gx * ax - gy * ay, gx, gy};
    };
    qq = dplane(v[0]->q, v[1]->q, v[2]->q);
    qu = dplane(v[0]->uq, v[1]->uq, v[2]->uq);
    qv = dplane(v[0]->vq, v[1]->vq, v[2]->vq);
    const double q = qq.At(double(x0 + x1) / 2, double(y0 + y1) / 2);
    if (q != 0 && std::fabs(qu.dx * qv.dy - qu.dy * qv.dx) / (q * q) * tex.width * tex.height > 1)
      filter = state.minFilter;
  }

  int pitch = 0;
  uint8_t* pixels = target.Lock(pitch);
  if (!pixels) return;
  const int bytes = target.BytesPerPixel();
  const bool hasAlpha = target.Masks().alpha != 0;

  // Edge k runs from corner k to corner k + 1, positive inside; a pixel centre exactly on an
  // edge belongs to it when the edge is a top or left one.
  i64 ex[3], ey[3], bias[3];
  for (int k = 0; k < 3; ++k) {
    const int n = (k + 1) % 3;
    ex[k] = X[n] - X[k], ey[k] = Y[n] - Y[k];
    bias[k] = (ey[k] < 0 || (ey[k] == 0 && ex[k] > 0)) ? 0 : 1;
  }
  for (i64 py = y0; py <= y1; ++py)
    for (i64 px = x0; px <= x1; ++px) {
      bool in = true;
      for (int k = 0; k < 3; ++k)
        in = in && ex[k] * (py * kSub - Y[k]) - ey[k] * (px * kSub - X[k]) >= bias[k];
      if (!in) continue;
      // Depth: less-or-equal against the stored float, which a drawn pixel then takes.
      float* zp = DepthAt(int(px), int(py));
      const float z = DepthOf(pz.At(px, py));
      if (state.zTest && !(z <= *zp)) continue;
      Argb texel{255, 255, 255, 255};
      if (textured) {
        i64 U = 0, V = 0;
        if (affine) {
          U = pu.At(px, py), V = pv.At(px, py);
        } else {
          // u = uq / q, floored to the texel position; 0 where q <= 0 or anything is not
          // finite.
          const double fx = double(px), fy = double(py), q = qq.At(fx, fy);
          const double u = q > 0 ? qu.At(fx, fy) / q : 0, w = q > 0 ? qv.At(fx, fy) / q : 0;
          if (q > 0 && std::isfinite(q) && std::isfinite(u) && std::isfinite(w)) {
            U = i64(std::floor(std::clamp(u * tex.width * 65536, -kMaxTexel, kMaxTexel)));
            V = i64(std::floor(std::clamp(w * tex.height * 65536, -kMaxTexel, kMaxTexel)));
          }
        }
        texel = tex.Sample(U, V, filter);
      }
      int k[7];
      for (int i = 0; i < 7; ++i) k[i] = ChannelOf(pc[i].At(px, py));
      const Argb d{k[0], k[1], k[2], k[3]}, s{0, k[4], k[5], k[6]};
      Shade(pixels + ptrdiff_t(py) * pitch + ptrdiff_t(px) * bytes, bytes, hasAlpha, int(px),
            int(py), texel, d, specular ? &s : nullptr, state);
      if (state.zTest) *zp = z;
    }
}

void Raster3D::Plot(Surface& target, int x, int y, const Corner& c, const Surface* texture,
                    const RasterState& state) {
  const platform::Rect box = Within(state.viewport, target);
  if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) return;
  float* zp = DepthAt(x, y);
  const float z = DepthOf(DepthUnit(c.z));
  if (state.zTest && !(z <= *zp)) return;
  // A point's texel at its own coordinates (the magnification filter); none where q is 0.
  Argb texel{255, 255, 255, 255};
  Texture tex;
  if (tex.Bind(texture) && c.q != 0) {
    texel = tex.Sample(TexelUnit(c.uq / c.q, tex.width), TexelUnit(c.vq / c.q, tex.height),
                       state.magFilter);
  }
  int k[7];
  for (int i = 0; i < 7; ++i) k[i] = Clamp255(std::lround(double(c.c[i])));
  const Argb d{k[0], k[1], k[2], k[3]}, s{0, k[4], k[5], k[6]};
  int pitch = 0;
  uint8_t* pixels = target.Lock(pitch);
  if (!pixels) return;
  Shade(pixels + ptrdiff_t(y) * pitch + ptrdiff_t(x) * target.BytesPerPixel(),
        target.BytesPerPixel(), target.Masks().alpha != 0, x, y, texel, d,
        state.specular ? &s : nullptr, state);
  if (state.zTest) *zp = z;
}

void Raster3D::Line(Surface& target, const Corner& a, const Corner& b, const Surface* texture,
                    const RasterState& state) {
  for (const Corner* p : {&a, &b})
    if (!(std::fabs(p->x) < kFarLimit && std::fabs(p->y) < kFarLimit)) return;
  // Cut to the guard band, then one point a pixel along the longer axis, lerped in double.
  Corner from = a, to = b;
  for (int side = 0; side < 4; ++side) {
    const double da = from.Inside(side), db = to.Inside(side);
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
  const double steps = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
  const int n = std::min(int(std::ceil(steps)), 2 * (width_ + height_) + int(4 * kGuardBand));
  for (int i = 0; i <= n; ++i) {
    const Corner p = n ? Corner::Lerp(from, to, double(i) / n) : from;
    Plot(target, int(std::floor(p.x + 0.5)), int(std::floor(p.y + 0.5)), p, texture, state);
  }
}

}  // namespace raster3d_model
