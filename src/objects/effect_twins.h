#pragma once
#include <cstdint>

#include "common/numeric.h"
#include "media/draw/effect_blits.h"
#include "objects/object_record.h"

// The effect blits of one pixel width, picked by the draw types' twins.
template <int Bits>
struct EffectTwin;

template <>
struct EffectTwin<16> {
  static constexpr auto Half = &moDraw::BlitHalf16;
  static constexpr auto Alpha = &moDraw::BlitAlpha16;
  static constexpr auto Add = &moDraw::BlitAdd16;
  static constexpr auto AddScaled = &moDraw::BlitAddScaled16;
  static constexpr auto Rotate = &moDraw::BlitRotate16;
  static constexpr auto RotateZoom = &moDraw::BlitRotateZoom16;
  static constexpr auto RotateZoomAlpha = &moDraw::BlitRotateZoomAlpha16;
  static constexpr auto RotateZoomAdd = &moDraw::BlitRotateZoomAdd16;
};

template <>
struct EffectTwin<32> {
  static constexpr auto Half = &moDraw::BlitHalf32;
  static constexpr auto Alpha = &moDraw::BlitAlpha32;
  static constexpr auto Add = &moDraw::BlitAdd32;
  static constexpr auto AddScaled = &moDraw::BlitAddScaled32;
  static constexpr auto Rotate = &moDraw::BlitRotate32;
  static constexpr auto RotateZoom = &moDraw::BlitRotateZoom32;
  static constexpr auto RotateZoomAlpha = &moDraw::BlitRotateZoomAlpha32;
  static constexpr auto RotateZoomAdd = &moDraw::BlitRotateZoomAdd32;
};

// The straight blends the draw types choose from.
enum class Blend { Half, Alpha, Add, AddScaled };

// The object's dBlend percentage as an alpha or a factor, passed on unclamped: the blits keep
// every channel inside its range.
inline float BlendStrength(const ObjectRecord& o) {
  return static_cast<float>(double(o.Get(field::dBlend)) * 0.01);
}

// One straight blend of an image rectangle onto the drawing target at (x, y); a position or
// rectangle beyond the 32-bit range draws nothing.
template <int Bits>
void BlendBlit(Engine& e, Blend blend, float strength, int64_t x, int64_t y, int image,
               int64_t left, int64_t top, int64_t right, int64_t bottom) {
  for (int64_t v : {x, y, left, top, right, bottom})
    if (v < INT32_MIN || v > INT32_MAX) return;
  using T = EffectTwin<Bits>;
  int ix = int(x), iy = int(y), l = int(left), t = int(top), r = int(right), b = int(bottom);
  switch (blend) {
    case Blend::Half:
      T::Half(e, ix, iy, image, l, t, r, b);
      break;
    case Blend::Alpha:
      T::Alpha(e, ix, iy, strength, image, l, t, r, b);
      break;
    case Blend::Add:
      T::Add(e, ix, iy, image, l, t, r, b);
      break;
    case Blend::AddScaled:
      T::AddScaled(e, ix, iy, strength, image, l, t, r, b);
      break;
  }
}
