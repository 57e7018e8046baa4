#pragma once
// The game's sprites as the 3D layer's benchmarks draw them: 2,000 colour-keyed 32 x 32
// sprites a frame on a 640 x 480 back buffer, upright or turned by 30 degrees, with the
// flats' texture coordinates (texel (c + 0.5) / (S + 0.5) x S at pixel c), and pixman
// compositing the same keyed texture OVER the same places: untransformed for the upright
// point-filtered sprites, bilinear for the linear ones, bilinear and rotated for the turned.
#include <cmath>
#include <cstdint>

#include "pixman_reference.h"
#include "platform/display/surface.h"

namespace bench {

constexpr int kSprites = 2000;
constexpr int kSide = 32;

enum class Work { UprightPoint, UprightLinear, Rotated };

inline int SpriteX(int i) { return (i * 37) % 600 + 4; }
inline int SpriteY(int i) { return (i * 53) % 440 + 4; }

inline double SpriteAngle(Work work) { return work == Work::Rotated ? 30.0 * M_PI / 180.0 : 0.0; }

// The first and the last texel position the flats' texture coordinates give a sprite's pixels,
// and texels a pixel.
inline constexpr double kFirstTexel = 0.5 / (kSide + 0.5) * kSide, kLastTexel = kSide;
inline constexpr double kTexelsAPixel = (kLastTexel - kFirstTexel) / kSide;

// A 32 x 32 picture with a two-pixel border of the key colour (magenta) around a gradient,
// as a texture of the layer's alpha format: 8-8-8-8 at 32 bits, 1-5-5-5 at 16. The key test
// and alpha fill of the layer: key texels keep alpha 0, others get it all.
inline platform::Surface KeyedTexture(bool sixteen) {
  platform::Surface texture(
      kSide, kSide, sixteen ? platform::PixelFormat::Argb1555 : platform::PixelFormat::Argb8888);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool key = x < 2 || y < 2 || x >= kSide - 2 || y >= kSide - 2;
      const uint32_t rgb = key ? 0xFF00FFu : uint32_t(x * 0x070301 + y * 0x010507) & 0xFFFFFFu;
      uint32_t texel = texture.PixelFromArgb(0xFF000000u | rgb);
      const uint32_t alphaBits = sixteen ? 0x8000u : 0xFF000000u;
      texel = key ? texel & ~alphaBits : texel | alphaBits;
      texture.SetRawPixel(x, y, texel);
    }
  return texture;
}

// Gives pixman's source the transform and filter of `work` and returns how far a sprite
// reaches from its centre (its bounding box's half side). pixman's pixel centres lie on
// halves, ours on whole numbers: destination pixel centre p + 0.5 maps to the texel position
// the flat's coordinates give pixel p.
inline int PixmanSpriteSource(pixman_image_t* src, Work work) {
  const double angle = SpriteAngle(work), scale = kTexelsAPixel;
  pixman_transform_t transform;
  if (work == Work::Rotated) {
    // Destination offset d from the sprite's centre maps to the texture centre plus the
    // offset turned back by the angle and scaled; the composite's source origin is the
    // sprite's top-left, its centre at 16, 16.
    const double c = std::cos(angle) * scale, sn = std::sin(angle) * scale;
    const double mid = (kFirstTexel + kLastTexel) / 2;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] = pixman_double_to_fixed(c);
    transform.matrix[0][1] = pixman_double_to_fixed(sn);
    transform.matrix[1][0] = pixman_double_to_fixed(-sn);
    transform.matrix[1][1] = pixman_double_to_fixed(c);
    transform.matrix[0][2] = pixman_double_to_fixed(mid - c * 16 - sn * 16);
    transform.matrix[1][2] = pixman_double_to_fixed(mid + sn * 16 - c * 16);
    Bilinear(src, transform, PIXMAN_REPEAT_NONE);
  } else if (work == Work::UprightLinear) {
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale),
                                pixman_double_to_fixed(scale));
    transform.matrix[0][2] = transform.matrix[1][2] = pixman_double_to_fixed(kFirstTexel);
    Bilinear(src, transform, PIXMAN_REPEAT_PAD);
  }
  // A turned sprite's bounding box: its corners reach 16 * (cos + sin) from the centre.
  return work == Work::Rotated ? int(std::ceil(16 * (std::cos(angle) + std::sin(angle))))
                               : kSide / 2;
}

// pixman's half of a frame: every sprite composited OVER its place.
inline void PixmanSprites(pixman_image_t* src, pixman_image_t* dst, int reach) {
  for (int i = 0; i < kSprites; ++i) {
    const int cx = SpriteX(i) + kSide / 2, cy = SpriteY(i) + kSide / 2;
    const int sx = kSide / 2 - reach, sy = kSide / 2 - reach;
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, sx, sy, 0, 0, cx - reach,
                             cy - reach, 2 * reach, 2 * reach);
  }
}

}  // namespace bench
