/*
 * Draws indexed triangles as fills, outlines or points into a locked surface, keeping depth per
 * pixel in its own float buffer. DrawIndexed turns vertices into corners, Triangle picks the fill
 * mode and clips, and ClippedTriangle finds coverage with integer edge functions while colour,
 * depth and texture coordinates come from plane equations in double precision. Outlines go through
 * Line, which like point mode ends in Plot, one pixel at a time. Both pixel paths share the order
 * depth test, texture, diffuse, specular, blend, write, so a change to one usually belongs in the
 * other. Whole coordinates are pixel centres throughout.
 */
#include "platform/raster3d_double_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace raster3d_double {

namespace {

// Vertices beyond this many pixels from the origin are clipped before they are snapped, so
// the fixed-point edge arithmetic below cannot overflow.
constexpr double kGuardBand = double(1 << 20);
// Beyond this, clipping in double precision could no longer place the cut within a fraction
// of a pixel; a triangle with such a vertex is dropped instead.
constexpr double kFarLimit = 1e12;
// Screen positions are snapped to 1/16 pixel.
constexpr int64_t kSub = 16;

struct Argb {
  int a, r, g, b;
};

Argb Unpack(uint32_t c) {
  return {int(c >> 24), int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
}

// Multiplying by 17 repeats the four bits, so 15 becomes exactly 255 and 0 stays 0.
int Expand4(uint32_t v) { return int(v * 17); }
// The top bits are repeated in the low ones so that full scale stays full: 31 gives 248 | 7 = 255,
// and 16 gives 128 | 4 = 132.
int Expand5(uint32_t v) { return int(v << 3 | v >> 2); }
int Expand6(uint32_t v) { return int(v << 2 | v >> 4); }

// A texel as 8-bit channels; formats without alpha read opaque.
[[gnu::always_inline]] inline Argb Texel(const uint8_t* row, int x, PixelFormat f) {
  switch (f) {
    case PixelFormat::Rgb565: {
      uint16_t p;
      // The copy reads the texel without requiring an aligned address.
      std::memcpy(&p, row + x * 2, 2);
      return {255, Expand5(p >> 11), Expand6(p >> 5 & 63), Expand5(p & 31)};
    }
    case PixelFormat::Argb4444: {
      uint16_t p;
      std::memcpy(&p, row + x * 2, 2);
      return {Expand4(p >> 12), Expand4(p >> 8 & 15), Expand4(p >> 4 & 15), Expand4(p & 15)};
    }
    case PixelFormat::Argb1555: {
      uint16_t p;
      std::memcpy(&p, row + x * 2, 2);
      return {p & 0x8000 ? 255 : 0, Expand5(p >> 10 & 31), Expand5(p >> 5 & 31), Expand5(p & 31)};
    }
    case PixelFormat::Xrgb8888: {
      uint32_t p;
      std::memcpy(&p, row + x * 4, 4);
      Argb c = Unpack(p);
      c.a = 255;
      return c;
    }
    case PixelFormat::Argb8888: {
      uint32_t p;
      std::memcpy(&p, row + x * 4, 4);
      return Unpack(p);
    }
  }
  return {255, 255, 255, 255};
}

// With the format as a constant, the switch in Texel folds to a single case once inlined.
template <PixelFormat F>
[[gnu::always_inline]] inline Argb TexelOf(const uint8_t* row, int x) {
  return Texel(row, x, F);
}

// A texel coordinate wrapped into 0..size-1; values too large to mean anything read 0.
int Wrap(double t, int size) {
  // Written as a negated comparison so that NaN lands here too; the bound also keeps the integer
  // cast in range.
  if (!(std::fabs(t) < 1e9)) return 0;
  int64_t i = int64_t(t);
  // The cast truncates toward zero, so -0.25 gives 0 and is lowered to -1, which wraps to the last
  // texel.
  if (double(i) > t) --i;  // toward minus infinity
  // One unsigned comparison accepts 0..size-1 and rejects negatives, sparing coordinates already
  // in range the division below.
  if (uint64_t(i) < uint64_t(size)) return int(i);
  // The remainder keeps the sign of i: with size 64, -65 gives -1 and then 63. The size must be
  // positive, which Bind checks.
  i %= size;
  return int(i < 0 ? i + size : i);
}

// A view of a surface's pixels that owns nothing; it is usable only after Bind has returned true.
struct Texture {
  const uint8_t* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
  PixelFormat format = PixelFormat::Argb8888;

  template <PixelFormat F>
  [[gnu::always_inline]] Argb At(int x, int y) const {
    return TexelOf<F>(pixels + ptrdiff_t(y) * pitch, x);
  }
  Argb At(int x, int y) const { return Texel(pixels + ptrdiff_t(y) * pitch, x, format); }

  // Sampling for a texture whose format is known when the draw loop is compiled.
  template <PixelFormat F>
  [[gnu::always_inline]] Argb Sample(double u, double v, TextureFilter filter) const {
    if (filter == TextureFilter::Point)
      return At<F>(Wrap(u * width, width), Wrap(v * height, height));
    // The half-texel shift puts texel centres on whole numbers. With width 4 and u = 0.25, tx is
    // 0.5, so texels 0 and 1 are mixed equally.
    double tx = u * width - 0.5, ty = v * height - 0.5;
    if (!(std::fabs(tx) < 1e9) || !(std::fabs(ty) < 1e9)) return At<F>(0, 0);
    // Cast and correction together make a floor, so the fractions below are not negative even left
    // of or above the texture.
    double ix = double(int64_t(tx)), iy = double(int64_t(ty));
    if (ix > tx) ix -= 1;
    if (iy > ty) iy -= 1;
    double fx = tx - ix, fy = ty - iy;
    int x0 = Wrap(tx, width), y0 = Wrap(ty, height);
    // The neighbour past the last column or row is the first one, matching the repeat that Wrap
    // gives.
    int x1 = x0 + 1 == width ? 0 : x0 + 1, y1 = y0 + 1 == height ? 0 : y0 + 1;
    Argb p00 = At<F>(x0, y0), p10 = At<F>(x1, y0), p01 = At<F>(x0, y1), p11 = At<F>(x1, y1);
    // Weights are in 1/256 steps. Each axis sums to 256, so the two passes in mix scale by 65536,
    // which the shift removes after adding half for rounding.
    int wx = int(fx * 256), wy = int(fy * 256);
    auto mix = [&](int c00, int c10, int c01, int c11) {
      int top = c00 * (256 - wx) + c10 * wx, bottom = c01 * (256 - wx) + c11 * wx;
      return (top * (256 - wy) + bottom * wy + 32768) >> 16;
    };
    return {mix(p00.a, p10.a, p01.a, p11.a), mix(p00.r, p10.r, p01.r, p11.r),
            mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b)};
  }

  // Picks the compiled sampler at run time, which suits Plot's single pixels; the fill loop makes
  // this choice once per triangle instead.
  Argb Sample(double u, double v, TextureFilter filter) const {
    switch (format) {
      case PixelFormat::Rgb565:
        return Sample<PixelFormat::Rgb565>(u, v, filter);
      case PixelFormat::Xrgb8888:
        return Sample<PixelFormat::Xrgb8888>(u, v, filter);
      case PixelFormat::Argb8888:
        return Sample<PixelFormat::Argb8888>(u, v, filter);
      case PixelFormat::Argb4444:
        return Sample<PixelFormat::Argb4444>(u, v, filter);
      case PixelFormat::Argb1555:
        return Sample<PixelFormat::Argb1555>(u, v, filter);
    }
    return {255, 255, 255, 255};
  }
};

// False means the caller draws untextured. Sizes must be positive because Wrap divides by them.
// The view may already be partly filled when the lock fails, so test the result and not the
// fields.
bool Bind(const Surface* s, Texture& t) {
  if (!s || s->IsLost() || s->Width() <= 0 || s->Height() <= 0) return false;
  t.pixels = s->Lock(t.pitch);
  t.width = s->Width();
  t.height = s->Height();
  t.format = s->Format();
  return t.pixels != nullptr;
}

// Factors run from 0 to 255, standing for 0 to 1. The source alpha passed in is the final one,
// after texture and diffuse have been combined.
int Factor(BlendFactor f, int channel, int srcAlpha, int dstChannel) {
  (void)channel;
  switch (f) {
    case BlendFactor::Zero:
      return 0;
    case BlendFactor::One:
      return 255;
    case BlendFactor::SrcAlpha:
      return srcAlpha;
    case BlendFactor::InvSrcAlpha:
      return 255 - srcAlpha;
    case BlendFactor::DestColor:
      return dstChannel;
    case BlendFactor::InvDestColor:
      return 255 - dstChannel;
  }
  return 0;
}

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// x / 255 for 0 <= x < 65536, without a division.
[[gnu::always_inline]] inline int Div255(int x) { return (x + 1 + (x >> 8)) >> 8; }

// (s * sf + t * df + 127) / 255 limited to 255, for 8-bit channels and factors.
[[gnu::always_inline]] inline int BlendSum(int sum) { return sum >= 65280 ? 255 : Div255(sum); }

// The target's pixel at a place, read and written as 8-bit channels.
Argb ReadTarget(const uint8_t* p, int bytes) {
  if (bytes == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return {255, Expand5(v >> 11), Expand6(v >> 5 & 63), Expand5(v & 31)};
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return Unpack(v);
}

// Targets without alpha get 0 in their unused byte, as their fills do.
void WriteTarget(uint8_t* p, int bytes, bool hasAlpha, const Argb& c) {
  // Nothing is masked here, so a channel above 255 would spill into its neighbour. Narrowing
  // undoes the widening in ReadTarget: a 5-bit 16 is read as 132, and 132 >> 3 is 16 again.
  if (bytes == 2) {
    uint16_t v = uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
    std::memcpy(p, &v, 2);
    return;
  }
  uint32_t v =
      uint32_t(hasAlpha ? c.a : 0) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
  std::memcpy(p, &v, 4);
}

}  // namespace

// A vertex as the rasterizer interpolates it: everything linear in screen space (texture
// coordinates premultiplied by q, the rhw when perspective-correct, else 1).
struct Raster3D::Corner {
  double x, y, z, q, uq, vq;
  // Colours are kept on a 0..255 scale and are not multiplied by q, so they run linearly across
  // the screen even with perspective on.
  float d[4];  // diffuse a, r, g, b
  float s[3];  // specular r, g, b

  static Corner From(const Vertex3D& v, bool perspective) {
    Corner c;
    c.x = v.x;
    c.y = v.y;
    c.z = v.z;
    // Dividing uq by q restores u at any pixel: u = 0.5 with rhw 0.25 stores 0.125, and 0.125 /
    // 0.25 is 0.5 again. Without perspective q is 1 and the division changes nothing.
    c.q = perspective ? v.rhw : 1.0;
    c.uq = double(v.u) * c.q;
    c.vq = double(v.v) * c.q;
    Argb d = Unpack(v.diffuse), s = Unpack(v.specular);
    c.d[0] = float(d.a), c.d[1] = float(d.r), c.d[2] = float(d.g), c.d[3] = float(d.b);
    c.s[0] = float(s.r), c.s[1] = float(s.g), c.s[2] = float(s.b);
    return c;
  }

  // Since every field is linear on the screen, a point cut from an edge this way carries the
  // values the uncut edge has there.
  static Corner Lerp(const Corner& a, const Corner& b, double t) {
    Corner c;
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

  // Colours need no test, as they come from 8-bit integers.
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
  // The distances are linear in position, so two of opposite sign give the crossing as da / (da -
  // db): 3 and -1 put it at 0.75 of the way from a to b.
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

// Negative sizes become an empty buffer. Depth starts at 1, and the tests pass values less than or
// equal to what is stored.
Raster3D::Raster3D(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      depth_(size_t(width_) * size_t(height_), 1.0f) {}

// Places outside the buffer read the same 1 that a new buffer holds.
float Raster3D::Depth(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 1.0f;
  return depth_[size_t(y) * size_t(width_) + size_t(x)];
}

// The area is cut to both the surface and the depth buffer, which may differ in size; right and
// bottom are exclusive. Colour and depth are reset together over the same pixels.
void Raster3D::Clear(Surface& target, const Rect& area, uint32_t argb, float depth) {
  int l = std::max(area.left, 0), t = std::max(area.top, 0);
  int r = std::min({area.right, width_, target.Width()});
  int b = std::min({area.bottom, height_, target.Height()});
  if (l >= r || t >= b) return;
  target.Fill({l, t, r, b}, target.PixelFromArgb(argb));
  for (int y = t; y < b; ++y)
    std::fill_n(depth_.begin() + ptrdiff_t(size_t(y) * size_t(width_) + size_t(l)), r - l, depth);
}

// The result counts triangles with valid indices and finite corners, including those that are
// later culled, clipped away or hidden.
size_t Raster3D::DrawIndexed(Surface& target, const Vertex3D* vertices, size_t vertexCount,
                             const uint16_t* indices, size_t indexCount, const Surface* texture,
                             const RasterState& state) {
  if (target.IsLost() || !vertices || !indices) return 0;
  size_t drawn = 0;
  // Leftover indices that do not make a full triple are ignored, so 7 indices give at most 2
  // triangles. A triple with a bad index is skipped without shifting the ones after it.
  for (size_t i = 0; i + 2 < indexCount; i += 3) {
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
      continue;
    // Texture coordinates are divided by the interpolated rhw wherever perspective is on.
    const Vertex3D &v0 = vertices[indices[i]], &v1 = vertices[indices[i + 1]],
                   &v2 = vertices[indices[i + 2]];
    const bool perspective = state.perspective;
    Corner c[3] = {Corner::From(v0, perspective), Corner::From(v1, perspective),
                   Corner::From(v2, perspective)};
    // NaN or infinity must stop here, because the rounding to integers further on has no
    // meaningful result for them.
    if (!c[0].Finite() || !c[1].Finite() || !c[2].Finite()) continue;
    ++drawn;
    Triangle(target, c, texture, state);
  }
  return drawn;
}

void Raster3D::Triangle(Surface& target, const Corner* c, const Surface* texture,
                        const RasterState& state) {
  // Points and outlines return before the winding is looked at, so culling affects filled
  // triangles only. The guard band test keeps the casts to int in range.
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
    // One far corner drops the whole triangle.
    if (!(std::fabs(c[i].x) < kFarLimit && std::fabs(c[i].y) < kFarLimit)) return;
    inside = inside && std::fabs(c[i].x) < kGuardBand && std::fabs(c[i].y) < kGuardBand;
  }
  if (inside) {
    ClippedTriangle(target, c[0], c[1], c[2], texture, state);
    return;
  }
  // Clip the polygon against the guard band's four sides, then fan it out.
  std::vector<Corner> poly(c, c + 3), next;
  // Each side works on the polygon left by the side before. A corner on or inside the side is
  // kept, and an edge that changes sides adds its crossing, so corner order and winding are
  // preserved.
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
  // Interpolation for a later side can leave a coordinate slightly beyond an earlier one, so all
  // are forced back into the range the fixed-point code relies on.
  for (Corner& p : poly) {
    p.x = std::clamp(p.x, -kGuardBand, kGuardBand);
    p.y = std::clamp(p.y, -kGuardBand, kGuardBand);
  }
  // The clipped polygon is convex, so a fan from its first corner covers it exactly; 5 corners
  // give 3 triangles, and none are drawn for fewer than 3.
  for (size_t i = 1; i + 1 < poly.size(); ++i)
    ClippedTriangle(target, poly[0], poly[i], poly[i + 1], texture, state);
}

void Raster3D::ClippedTriangle(Surface& target, const Corner& a, const Corner& b0, const Corner& c0,
                               const Surface* texture, const RasterState& state) {
  // A position of 10.3 becomes 164.8 and then 165. The guard band limits these values to 2^24, so
  // differences stay within 2^25 and their products within 2^50.
  int64_t X[3] = {std::llround(a.x * kSub), std::llround(b0.x * kSub), std::llround(c0.x * kSub)};
  int64_t Y[3] = {std::llround(a.y * kSub), std::llround(b0.y * kSub), std::llround(c0.y * kSub)};
  // Twice the signed area in squared subpixels. With y pointing down, a positive value is
  // clockwise: (0,0), (16,0), (0,16) gives 256. Returning on zero also protects the division by
  // det below.
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return;
  const Corner* v[3] = {&a, &b0, &c0};
  if (area < 0) {
    // Counter-clockwise on the screen: the back of the triangle.
    if (state.cullCounterClockwise) return;
    // Reversing the order makes the inside of every edge positive. The corner pointers must be
    // swapped along with the positions, or attributes would attach to the wrong vertices.
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    std::swap(v[1], v[2]);
    area = -area;
  }
  int left = std::max({state.viewport.left, 0});
  int top = std::max({state.viewport.top, 0});
  int right = std::min({state.viewport.right, target.Width(), width_});
  int bottom = std::min({state.viewport.bottom, target.Height(), height_});
  // Integer division truncates toward zero, so negatives need their own branch: -17 must give -1
  // rounded up and -2 rounded down.
  auto ceilDiv = [](int64_t n) { return n >= 0 ? (n + kSub - 1) / kSub : -((-n) / kSub); };
  auto floorDiv = [](int64_t n) { return n >= 0 ? n / kSub : -((-n + kSub - 1) / kSub); };
  // The box is inclusive at both ends and holds only pixel centres, hence rounding the minimum up
  // and the maximum down. The limits also keep the depth index in bounds.
  int64_t x0 = std::max<int64_t>(ceilDiv(std::min({X[0], X[1], X[2]})), left);
  int64_t x1 = std::min<int64_t>(floorDiv(std::max({X[0], X[1], X[2]})), right - 1);
  int64_t y0 = std::max<int64_t>(ceilDiv(std::min({Y[0], Y[1], Y[2]})), top);
  int64_t y1 = std::min<int64_t>(floorDiv(std::max({Y[0], Y[1], Y[2]})), bottom - 1);
  if (x0 > x1 || y0 > y1) return;

  // Edge k runs from vertex k to vertex k+1; inside is positive. Top and left edges own the
  // pixels whose centres lie exactly on them.
  int64_t ex[3], ey[3], bias[3], rowStart[3];
  for (int k = 0; k < 3; ++k) {
    int n = (k + 1) % 3;
    int64_t dx = X[n] - X[k], dy = Y[n] - Y[k];
    ex[k] = -dy * kSub;  // change per pixel step in x
    ey[k] = dx * kSub;   // change per pixel step in y
    // A pixel is covered when its edge value is at least the bias, so a bias of 1 excludes centres
    // exactly on right and bottom edges. Two triangles sharing an edge thus draw each centre on it
    // once, which matters when blending.
    bias[k] = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
    rowStart[k] = dx * (y0 * kSub - Y[k]) - dy * (x0 * kSub - X[k]);
  }

  // Plane equations of every attribute over the snapped positions.
  double ax = double(X[0]) / kSub, ay = double(Y[0]) / kSub;
  double bx = double(X[1]) / kSub - ax, by = double(Y[1]) / kSub - ay;
  double cx = double(X[2]) / kSub - ax, cy = double(Y[2]) / kSub - ay;
  double det = bx * cy - by * cx;
  struct Plane {
    double base, dx, dy;
    double At(double px, double py) const { return base + dx * px + dy * py; }
  };
  auto plane = [&](double a0, double a1, double a2, bool flat) {
    if (flat) return Plane{a0, 0, 0};
    double da1 = a1 - a0, da2 = a2 - a0;
    // Solves the two edge equations for the slopes. With corners (0,0), (4,0), (0,4) and values 0,
    // 8, 0, det is 16 and gx is 8 * 4 / 16 = 2 per pixel.
    double gx = (da1 * cy - da2 * by) / det, gy = (da2 * bx - da1 * cx) / det;
    return Plane{a0 - gx * ax - gy * ay, gx, gy};
  };
  const Corner &p0 = *v[0], &p1 = *v[1], &p2 = *v[2];
  Plane pz = plane(p0.z, p1.z, p2.z, false);
  Plane pq = plane(p0.q, p1.q, p2.q, false);
  Plane pu = plane(p0.uq, p1.uq, p2.uq, false);
  Plane pv = plane(p0.vq, p1.vq, p2.vq, false);
  // Flat shading takes the colours of the triangle's first vertex as it was given.
  const Corner& first = a;
  bool flat = !state.gouraud;
  Plane pd[4], ps[3];
  for (int i = 0; i < 4; ++i)
    pd[i] = flat ? Plane{first.d[i], 0, 0} : plane(p0.d[i], p1.d[i], p2.d[i], false);
  for (int i = 0; i < 3; ++i)
    ps[i] = flat ? Plane{first.s[i], 0, 0} : plane(p0.s[i], p1.s[i], p2.s[i], false);
  bool specular = state.specular;
  // If all three corners are black, adding specular would change nothing, so the per-pixel work is
  // switched off.
  if (specular) {
    specular = false;
    for (int i = 0; i < 3; ++i) specular = specular || p0.s[i] != 0 || p1.s[i] != 0 || p2.s[i] != 0;
  }

  Texture tex;
  bool textured = Bind(texture, tex);
  // Minification when one pixel covers more than one texel.
  TextureFilter filter = state.magFilter;
  if (textured) {
    // The filter is chosen once for the triangle, from q at the middle of the box. The slopes'
    // determinant over q squared is the texture area per pixel: steps of 1/32 on both axes in a 64
    // by 64 texture cover 4 texels, so minFilter applies. With perspective this is an estimate.
    double q = pq.At(double(x0 + x1) / 2, double(y0 + y1) / 2);
    if (q != 0) {
      double texels = std::fabs(pu.dx * pv.dy - pu.dy * pv.dx) / (q * q) * tex.width * tex.height;
      if (texels > 1.0) filter = state.minFilter;
    }
  }

  int pitch = 0;
  uint8_t* pixels = target.Lock(pitch);
  if (!pixels) return;
  int bytes = target.BytesPerPixel();
  bool hasAlpha = target.Masks().alpha != 0;

  // When q is constant, one reciprocal serves the whole triangle instead of a division per pixel.
  const bool affine = pq.dx == 0 && pq.dy == 0;
  const double invQ = affine && pq.base != 0 ? 1.0 / pq.base : 0;
  // The rows, compiled once per texture format so that texel reads inline.
  auto rows = [&](auto format) {
    constexpr PixelFormat F = decltype(format)::value;
    // The loop advances rowStart, which is captured by reference, so rows may run only once per
    // triangle.
    for (int64_t py = y0; py <= y1; ++py) {
      // The row's span from the three edges, in whole pixels.
      int64_t from = x0, to = x1;
      for (int k = 0; k < 3; ++k) {
        int64_t e = rowStart[k], step = ex[k];
        // The edge value moves to the next row here, before the row can be skipped as empty.
        rowStart[k] += ey[k];
        // A horizontal edge accepts or rejects the row as a whole. Later edges can only raise from
        // or lower to, so a span emptied here stays empty.
        if (step == 0) {
          if (e < bias[k]) from = to + 1;
        } else if (step > 0) {
          // The edge value grows to the right, so this finds the first covered pixel, rounding up:
          // e = -20, bias 1 and step 16 need 21, giving x0 + 2, where the value is 12.
          int64_t need = bias[k] - e;
          if (need > 0) from = std::max(from, x0 + (need + step - 1) / step);
        } else {
          // The value falls to the right, so this finds the last covered pixel, rounding down:
          // room 40 with step -16 gives x0 + 2, where 8 is left.
          int64_t room = e - bias[k];
          if (room < 0)
            from = to + 1;
          else
            to = std::min(to, x0 + room / -step);
        }
      }
      if (from > to) continue;
      uint8_t* p = pixels + ptrdiff_t(py) * pitch + ptrdiff_t(from) * bytes;
      float* zp = depth_.data() + size_t(py) * size_t(width_) + size_t(from);
      double fx = double(from), fy = double(py);
      // Each row starts afresh from the planes, so the rounding error of repeated addition does
      // not carry over from row to row.
      double z = pz.At(fx, fy), q = pq.At(fx, fy), uq = pu.At(fx, fy), vq = pv.At(fx, fy);
      float d[4], sp[3];
      // The added half turns the later truncation to int into rounding.
      for (int i = 0; i < 4; ++i) d[i] = float(pd[i].At(fx, fy) + 0.5);
      for (int i = 0; i < 3; ++i) sp[i] = float(ps[i].At(fx, fy) + 0.5);
      for (int64_t px = from; px <= to; ++px, p += bytes, ++zp) {
        // Stepping at the top of the body keeps the values in line with px even when the depth
        // test skips a pixel.
        if (px != from) {
          z += pz.dx, q += pq.dx, uq += pu.dx, vq += pv.dx;
          for (int i = 0; i < 4; ++i) d[i] += float(pd[i].dx);
          if (specular)
            for (int i = 0; i < 3; ++i) sp[i] += float(ps[i].dx);
        }
        float zf = float(z);
        // Equal depth passes, so a surface drawn again at the same depth shows; NaN fails. The
        // comparison is in float because the buffer stores float.
        if (state.zTest && !(zf <= *zp)) continue;
        // White is neutral in the products below, so an untextured pixel ends up with the plain
        // vertex colour.
        Argb c{255, 255, 255, 255};
        if (textured) {
          if (affine) {
            c = tex.template Sample<F>(uq * invQ, vq * invQ, filter);
          } else {
            double r = q != 0 ? 1.0 / q : 0;
            c = tex.template Sample<F>(uq * r, vq * r, filter);
          }
        }
        // Stepped values can drift slightly outside 0..255, hence the clamp. A texel of 200 under
        // a diffuse of 128 gives 25600 / 255 = 100.
        c.r = Div255(c.r * Clamp255(int(d[1])));
        c.g = Div255(c.g * Clamp255(int(d[2])));
        c.b = Div255(c.b * Clamp255(int(d[3])));
        if (!state.textureAlphaOnly) c.a = Div255(c.a * Clamp255(int(d[0])));
        // Specular is added after the diffuse product, so it can brighten even a black texel.
        if (specular) {
          c.r = Clamp255(c.r + int(sp[0]));
          c.g = Clamp255(c.g + int(sp[1]));
          c.b = Clamp255(c.b + int(sp[2]));
        }
        if (state.alphaBlend) {
          Argb t = ReadTarget(p, bytes);
          auto mix = [&](int sc, int tc) {
            int sf = Factor(state.srcBlend, sc, c.a, tc), df = Factor(state.dstBlend, sc, c.a, tc);
            return BlendSum(sc * sf + tc * df + 127);
          };
          // The target's alpha is kept. The calls to mix read the source alpha through c, which is
          // safe to overwrite only because the whole new value is built before it is assigned.
          c = {t.a, mix(c.r, t.r), mix(c.g, t.g), mix(c.b, t.b)};
        } else {
          c.a = 255;
        }
        WriteTarget(p, bytes, hasAlpha, c);
        // Depth is stored only when the test is on; with it off, drawing leaves the buffer
        // untouched.
        if (state.zTest) *zp = zf;
      }
    }
  };
  using P = PixelFormat;
  // Untextured triangles may use any instance, as no texel is read then.
  switch (textured ? tex.format : P::Argb8888) {
    case P::Rgb565:
      rows(std::integral_constant<P, P::Rgb565>{});
      break;
    case P::Xrgb8888:
      rows(std::integral_constant<P, P::Xrgb8888>{});
      break;
    case P::Argb8888:
      rows(std::integral_constant<P, P::Argb8888>{});
      break;
    case P::Argb4444:
      rows(std::integral_constant<P, P::Argb4444>{});
      break;
    case P::Argb1555:
      rows(std::integral_constant<P, P::Argb1555>{});
      break;
  }
}

// Coordinates may lie anywhere, so the bounds check must come before the depth buffer is indexed.
// The caller supplies the filter because a single pixel has no slopes to choose one from.
void Raster3D::Plot(Surface& target, int x, int y, const Corner& c, const Surface* texture,
                    const RasterState& state, TextureFilter filter) {
  int left = std::max(state.viewport.left, 0), top = std::max(state.viewport.top, 0);
  int right = std::min({state.viewport.right, target.Width(), width_});
  int bottom = std::min({state.viewport.bottom, target.Height(), height_});
  if (x < left || y < top || x >= right || y >= bottom) return;
  float& zr = depth_[size_t(y) * size_t(width_) + size_t(x)];
  float z = float(c.z);
  if (state.zTest && !(z <= zr)) return;
  Argb col{255, 255, 255, 255};
  Texture tex;
  // A zero q cannot be divided by, so such a pixel keeps the white default.
  if (Bind(texture, tex) && c.q != 0) col = tex.Sample(c.uq / c.q, c.vq / c.q, filter);
  col.r = col.r * Clamp255(int(c.d[1] + 0.5f)) / 255;
  col.g = col.g * Clamp255(int(c.d[2] + 0.5f)) / 255;
  col.b = col.b * Clamp255(int(c.d[3] + 0.5f)) / 255;
  if (!state.textureAlphaOnly) col.a = col.a * Clamp255(int(c.d[0] + 0.5f)) / 255;
  if (state.specular) {
    col.r = Clamp255(col.r + int(c.s[0] + 0.5f));
    col.g = Clamp255(col.g + int(c.s[1] + 0.5f));
    col.b = Clamp255(col.b + int(c.s[2] + 0.5f));
  }
  int pitch = 0;
  uint8_t* pixels = target.Lock(pitch);
  if (!pixels) return;
  int bytes = target.BytesPerPixel();
  bool hasAlpha = target.Masks().alpha != 0;
  uint8_t* p = pixels + ptrdiff_t(y) * pitch + ptrdiff_t(x) * bytes;
  if (state.alphaBlend) {
    Argb d = ReadTarget(p, bytes);
    auto mix = [&](int s, int t) {
      int sf = Factor(state.srcBlend, s, col.a, t), df = Factor(state.dstBlend, s, col.a, t);
      return Clamp255((s * sf + t * df + 127) / 255);
    };
    col = {d.a, mix(col.r, d.r), mix(col.g, d.g), mix(col.b, d.b)};
  } else {
    col.a = 255;
  }
  WriteTarget(p, bytes, hasAlpha, col);
  // Depth is stored last, so a failed lock leaves it unchanged.
  if (state.zTest) zr = z;
}

void Raster3D::Line(Surface& target, const Corner& a, const Corner& b, const Surface* texture,
                    const RasterState& state) {
  for (const Corner* p : {&a, &b})
    if (!(std::fabs(p->x) < kFarLimit && std::fabs(p->y) < kFarLimit)) return;
  Corner from = a, to = b;
  // Lines are cut to the guard band first, so the step count stays bounded.
  for (int side = 0; side < 4; ++side) {
    // Distances are taken again for every side because an earlier cut may have moved either end.
    // Both ends beyond one side means nothing is left to draw.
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
  // Stepping along the longer axis moves at most one pixel at a time, so the line has no gaps:
  // (0,0) to (5,2) takes 5 steps and plots 6 points.
  double steps = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
  int n = int(std::ceil(steps));
  // Only the part of the line that can touch the target is walked.
  n = std::min(n, 2 * (width_ + height_) + int(2 * kGuardBand * 2));
  for (int i = 0; i <= n; ++i) {
    // A line of zero length has no steps and would divide by zero, so its start is plotted once.
    Corner p = n ? Corner::Lerp(from, to, double(i) / n) : from;
    int x = int(std::floor(p.x + 0.5)), y = int(std::floor(p.y + 0.5));
    Plot(target, x, y, p, texture, state, state.magFilter);
  }
}

}  // namespace raster3d_double
