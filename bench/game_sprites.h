#pragma once
// The game's sprites as the 3D layer's benchmarks draw them: 2,000 colour-keyed 32 x 32
// sprites a frame on a 640 x 480 back buffer, each one of the flats as the layer builds them,
// and pixman compositing the same picture OVER the same places.
//
// What a sprite shows and how:
// - the whole 32 x 32 picture upright, point or linear filtered, turned by 30 degrees
//   (linear), or mirrored left to right (flip 1), point or linear;
// - or a 32 x 32 cell of a 256 x 256 sheet of 8 x 8 cells, upright, point or linear.
// The texture coordinates are the layer's: (c + 0.5) / (S + 0.5) x S texels at the pixel
// centre c of a side of S, and for a mirror the left edge (right - 0.5) / (S - 0.5), the right
// (left - 0.5) / (S - 0.5).
//
// pixman is given a premultiplied copy of the keyed texture (key texels 0: the layer's
// texture keeps the key colour under alpha 0, which pixman would add to the picture), and
// each sprite's source under the transform that samples, at each pixel, the texel position
// our planes give it: untransformed where that is the identity (the upright point-filtered
// sprites, how directly drawn sprites are drawn), a scale, a mirror or a rotation otherwise.
// The benchmarks hold the two pictures to the same lit pixels before a row is timed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pixman_reference.h"
#include "platform/display/surface.h"
#include "platform/raster3d/raster3d.h"

namespace bench {

constexpr int kSprites = 2000;
constexpr int kSide = 32;
// The sheet of the cell rows: 8 x 8 cells of 32 x 32.
constexpr int kSheetCells = 8;

enum class Work {
  UprightPoint,
  UprightLinear,
  Rotated,
  MirroredPoint,
  MirroredLinear,
  CellPoint,
  CellLinear
};

inline int SpriteX(int i) { return (i * 37) % 600 + 4; }
inline int SpriteY(int i) { return (i * 53) % 440 + 4; }

inline double SpriteAngle(Work work) { return work == Work::Rotated ? 30.0 * M_PI / 180.0 : 0.0; }
inline bool Mirrored(Work work) {
  return work == Work::MirroredPoint || work == Work::MirroredLinear;
}
inline bool FromSheet(Work work) { return work == Work::CellPoint || work == Work::CellLinear; }
inline platform::TextureFilter SpriteFilter(Work work) {
  return work == Work::UprightPoint || work == Work::MirroredPoint || work == Work::CellPoint
             ? platform::TextureFilter::Point
             : platform::TextureFilter::Linear;
}
// The texture's side in texels: one picture, or the sheet.
inline int TextureSide(Work work) { return FromSheet(work) ? kSide * kSheetCells : kSide; }

// The first and the last texel position the flats' texture coordinates give a whole
// picture's pixels, and texels a pixel.
inline constexpr double kFirstTexel = 0.5 / (kSide + 0.5) * kSide, kLastTexel = kSide;
inline constexpr double kTexelsAPixel = (kLastTexel - kFirstTexel) / kSide;

// The source rectangle's top-left texel of sprite i: the whole picture, or a cell of the
// sheet, the sprites walking through its cells.
inline int CellLeft(Work work, int i) { return FromSheet(work) ? i % kSheetCells * kSide : 0; }
inline int CellTop(Work work, int i) {
  return FromSheet(work) ? i / kSheetCells % kSheetCells * kSide : 0;
}

// A picture of 32 x 32 cells, each with a two-pixel border of the key colour (magenta) around
// a gradient of its own, as a texture of the layer's alpha format: 8-8-8-8 at 32 bits, 1-5-5-5
// at 16. The key test and alpha fill of the layer: key texels keep alpha 0, others get it all.
inline platform::Surface KeyedTexture(bool sixteen, int cells = 1) {
  const int side = kSide * cells;
  platform::Surface texture(
      side, side, sixteen ? platform::PixelFormat::Argb1555 : platform::PixelFormat::Argb8888);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int cx = x % kSide, cy = y % kSide, cell = y / kSide * cells + x / kSide;
      const bool key = cx < 2 || cy < 2 || cx >= kSide - 2 || cy >= kSide - 2;
      const uint32_t rgb =
          key ? 0xFF00FFu : uint32_t(cx * 0x070301 + cy * 0x010507 + cell * 0x020103) & 0xFFFFFFu;
      uint32_t texel = texture.PixelFromArgb(0xFF000000u | rgb);
      const uint32_t alphaBits = sixteen ? 0x8000u : 0xFF000000u;
      texel = key ? texel & ~alphaBits : texel | alphaBits;
      texture.SetRawPixel(x, y, texel);
    }
  return texture;
}

// The same keyed texture as pixman reads it, premultiplied by its alpha: a key texel (alpha
// 0) is 0 whatever colour the layer keeps in it; the others are opaque and stay as they are.
inline platform::Surface Premultiplied(const platform::Surface& keyed) {
  platform::Surface copy(keyed.Width(), keyed.Height(), keyed.Format());
  const uint32_t alpha = keyed.Masks().alpha;
  for (int y = 0; y < keyed.Height(); ++y)
    for (int x = 0; x < keyed.Width(); ++x) {
      const uint32_t texel = keyed.RawPixel(x, y);
      copy.SetRawPixel(x, y, (texel & alpha) == 0 ? 0 : texel);
    }
  return copy;
}

// A flat's four vertices, in the flat's vertex order (bottom-left, top-left, bottom-right,
// top-right), for sprite i's source rectangle of a texture of side `textureSide`, placed at
// x, y and turned by `angle` about its centre, mirrored left to right when asked, as the
// layer's rotated quad computes them (rhw 0.99, diffuse white, specular 0xFF000000).
inline void PlaceFlat(platform::Vertex3D* v, float x, float y, double angle, int left, int top,
                      int textureSide, bool mirror) {
  const double hw = kSide / 2.0, hh = kSide / 2.0, c = std::cos(angle), s = std::sin(angle);
  const double offsets[4][2] = {{-hw, hh}, {-hw, -hh}, {hw, hh}, {hw, -hh}};
  const double S = textureSide, right = left + kSide, bottom = top + kSide;
  float l = float((left + 0.5) / (S + 0.5)), r = float((right + 0.5) / (S + 0.5));
  if (mirror) l = float((right - 0.5) / (S - 0.5)), r = float((left - 0.5) / (S - 0.5));
  const float t = float((top + 0.5) / (S + 0.5)), b = float((bottom + 0.5) / (S + 0.5));
  const float us[4] = {l, l, r, r}, vs[4] = {b, t, b, t};
  for (int i = 0; i < 4; ++i) {
    const double dx = offsets[i][0], dy = offsets[i][1];
    v[i] = {float(x + hw + c * dx - s * dy),
            float(y + hh + s * dx + c * dy),
            0,
            0.99f,
            0xFFFFFFFF,
            0xFF000000,
            us[i],
            vs[i]};
  }
}

// Every sprite's flat for `work`.
inline std::vector<platform::Vertex3D> SpriteFlats(Work work) {
  std::vector<platform::Vertex3D> flats(size_t(kSprites) * 4);
  for (int i = 0; i < kSprites; ++i)
    PlaceFlat(&flats[size_t(i) * 4], float(SpriteX(i)), float(SpriteY(i)), SpriteAngle(work),
              CellLeft(work, i), CellTop(work, i), TextureSide(work), Mirrored(work));
  return flats;
}

// How pixman draws one sprite: the source transform (none for the identity), the source
// origin, and the destination box composited: the pixels whose centres our flat covers.
struct PixmanSprite {
  bool transformed = false;
  pixman_transform_t transform;
  int x = 0, y = 0, w = kSide, h = kSide;
  int srcX = 0, srcY = 0;
};

// Our texel position at a pixel centre (x, y) is an affine map of it, found here from the
// flat's top-left, top-right and bottom-left corners; pixman samples its source at
// transform(d - dst + src + 0.5) for destination pixel d. With the composite's source origin
// 0, the transform below samples exactly our positions over the sprite's bounding box.
inline PixmanSprite PixmanSpriteOf(Work work, int i, const platform::Vertex3D* v) {
  PixmanSprite p;
  if (work == Work::UprightPoint || work == Work::CellPoint) {
    // Pixel k of the sprite takes texel left + k: untransformed, from the cell's corner.
    p.x = SpriteX(i), p.y = SpriteY(i);
    p.srcX = CellLeft(work, i), p.srcY = CellTop(work, i);
    return p;
  }
  const double S = TextureSide(work);
  const platform::Vertex3D &tl = v[1], &tr = v[3], &bl = v[0];
  // Screen = tl + a (tr - tl) + b (bl - tl); texel = tl's + a (tr's - tl's) + b (bl's - tl's).
  const double ex = tr.x - tl.x, ey = tr.y - tl.y, fx = bl.x - tl.x, fy = bl.y - tl.y;
  const double det = ex * fy - ey * fx;
  // a and b of screen offset (1, 0) and (0, 1).
  const double ax = fy / det, ay = -fx / det, bx = -ey / det, by = ex / det;
  const double du = (double(tr.u) - tl.u) * S, dv = (double(tr.v) - tl.v) * S;
  const double eu = (double(bl.u) - tl.u) * S, ev = (double(bl.v) - tl.v) * S;
  const double uxx = ax * du + bx * eu, uxy = ay * du + by * eu;
  const double vyx = ax * dv + bx * ev, vyy = ay * dv + by * ev;
  const double u0 = double(tl.u) * S - uxx * tl.x - uxy * tl.y;
  const double v0 = double(tl.v) * S - vyx * tl.x - vyy * tl.y;
  // The pixels whose centres lie within the corners' bounding box, x0 <= x < x1.
  double x0 = tl.x, x1 = tl.x, y0 = tl.y, y1 = tl.y;
  for (int k = 0; k < 4; ++k) {
    x0 = std::min(x0, double(v[k].x)), x1 = std::max(x1, double(v[k].x));
    y0 = std::min(y0, double(v[k].y)), y1 = std::max(y1, double(v[k].y));
  }
  p.x = int(std::ceil(x0)), p.y = int(std::ceil(y0));
  p.w = int(std::ceil(x1)) - p.x, p.h = int(std::ceil(y1)) - p.y;
  // Box coordinate q is screen position q + corner - 0.5.
  const double ox = p.x - 0.5, oy = p.y - 0.5;
  p.transformed = true;
  pixman_transform_init_identity(&p.transform);
  p.transform.matrix[0][0] = pixman_double_to_fixed(uxx);
  p.transform.matrix[0][1] = pixman_double_to_fixed(uxy);
  p.transform.matrix[1][0] = pixman_double_to_fixed(vyx);
  p.transform.matrix[1][1] = pixman_double_to_fixed(vyy);
  p.transform.matrix[0][2] = pixman_double_to_fixed(u0 + uxx * ox + uxy * oy);
  p.transform.matrix[1][2] = pixman_double_to_fixed(v0 + vyx * ox + vyy * oy);
  return p;
}

// pixman's sprites and their source's filter and repeat for `work`.
struct PixmanSprites {
  PixmanSprites(Work work, const std::vector<platform::Vertex3D>& flats) : work(work) {
    for (int i = 0; i < kSprites; ++i)
      sprites.push_back(PixmanSpriteOf(work, i, &flats[size_t(i) * 4]));
  }

  // Composites every sprite OVER `dst`.
  void Draw(pixman_image_t* src, pixman_image_t* dst) const {
    const bool linear = SpriteFilter(work) == platform::TextureFilter::Linear;
    pixman_image_set_filter(src, linear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr,
                            0);
    // Upright linear sprites read their texture's last row and column beyond the picture's
    // edge as the edge itself, as texels clamped; everything else reads nothing beyond.
    pixman_image_set_repeat(src,
                            work == Work::UprightLinear ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
    for (const PixmanSprite& p : sprites) {
      pixman_image_set_transform(src, p.transformed ? &p.transform : nullptr);
      pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, p.srcX, p.srcY, 0, 0, p.x, p.y,
                               p.w, p.h);
    }
  }

  Work work;
  std::vector<PixmanSprite> sprites;
};

// The pixels lit (any colour bit set) in each of two pictures of one format, and those lit in
// one and dark in the other.
struct PictureDifference {
  int64_t litA = 0, litB = 0, litOnlyOnce = 0;
};

inline PictureDifference Difference(const platform::Surface& a, const platform::Surface& b) {
  PictureDifference d;
  const uint32_t colour = a.Format() == platform::PixelFormat::Rgb565 ? 0xFFFFu : 0xFFFFFFu;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const bool la = (a.RawPixel(x, y) & colour) != 0, lb = (b.RawPixel(x, y) & colour) != 0;
      d.litA += la;
      d.litB += lb;
      d.litOnlyOnce += la != lb;
    }
  return d;
}

}  // namespace bench
