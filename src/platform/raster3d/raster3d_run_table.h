#pragma once
// The loops compiled whole, every stage in one pass: one line a state, the states the game
// draws (its flats and sprites at 16 and 32 bits, the screen fade darkening and brightening,
// textured quads seen in perspective).
// Any other state takes the
// general path, the same stages one after the other over a chunk.
#include <cstdint>

#include "platform/raster3d/raster3d_run.h"

namespace platform::raster {
namespace {

enum class RunTarget : uint8_t { P565, P565Dither, X8888, A8888 };

// A factor pair as one number: src x 6 + dst, or kNoBlend.
inline constexpr uint8_t kNoBlend = 36;
constexpr uint8_t Pair(BlendFactor s, BlendFactor d) { return uint8_t(int(s) * 6 + int(d)); }

// What a loop is compiled for.
struct RunKey {
  RunTarget target;
  int8_t format;  // a PixelFormat, or kWhite untextured
  bool linear;
  RunCoords coords;
  uint8_t blend;  // Pair(src, dst) or kNoBlend
  RunColour diffuse;
  bool alphaOnly = false;
  RunColour specular = RunColour::None;
  constexpr bool operator==(const RunKey&) const = default;
};

inline constexpr int8_t kWhite = -1;

inline RunKey KeyOf(const RunState& s) {
  const RunTarget target = s.bytes == 2 ? (s.dither ? RunTarget::P565Dither : RunTarget::P565)
                           : s.hasAlpha ? RunTarget::A8888
                                        : RunTarget::X8888;
  const bool textured = s.textured;
  return {target,
          textured ? int8_t(s.texture.format) : kWhite,
          textured && s.filter == TextureFilter::Linear,
          textured ? s.coords : RunCoords::Stepped,
          s.blend ? Pair(s.src, s.dst) : kNoBlend,
          s.diffuse,
          s.alphaOnly && s.diffuse != RunColour::None,
          s.specular};
}

constexpr int8_t F(PixelFormat f) { return int8_t(f); }
using T = RunTarget;
using C = RunCoords;
using D = RunColour;
inline constexpr uint8_t kAlpha = Pair(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
inline constexpr uint8_t kAdd = Pair(BlendFactor::SrcAlpha, BlendFactor::One);
inline constexpr uint8_t kDarken = Pair(BlendFactor::Zero, BlendFactor::InvSrcAlpha);

// target, texture format, linear, coordinates, blend, diffuse (alpha only, specular: none)
inline constexpr RunKey kRunTable[] = {
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Stepped, kAlpha, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Stepped, kAlpha, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Stepped, kAdd, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Stepped, kAdd, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Stepped, kNoBlend, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Stepped, kNoBlend, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Columns, kAlpha, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Columns, kAlpha, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Columns, kAdd, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Columns, kAdd, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Columns, kNoBlend, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::Columns, kNoBlend, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Stepped, kAlpha, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Stepped, kAlpha, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Stepped, kAdd, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Stepped, kAdd, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Stepped, kNoBlend, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Stepped, kNoBlend, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Columns, kAlpha, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Columns, kAlpha, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Columns, kAdd, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Columns, kAdd, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Columns, kNoBlend, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::Columns, kNoBlend, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Stepped, kAlpha, D::None},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Stepped, kAlpha, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Stepped, kAdd, D::None},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Stepped, kAdd, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Stepped, kNoBlend, D::None},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Stepped, kNoBlend, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Columns, kAlpha, D::None},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Columns, kAlpha, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Columns, kAdd, D::None},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Columns, kAdd, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Columns, kNoBlend, D::None},
    {T::X8888, F(PixelFormat::Argb8888), false, C::Columns, kNoBlend, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Stepped, kAlpha, D::None},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Stepped, kAlpha, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Stepped, kAdd, D::None},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Stepped, kAdd, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Stepped, kNoBlend, D::None},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Stepped, kNoBlend, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Columns, kAlpha, D::None},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Columns, kAlpha, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Columns, kAdd, D::None},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Columns, kAdd, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Columns, kNoBlend, D::None},
    {T::X8888, F(PixelFormat::Argb8888), true, C::Columns, kNoBlend, D::Constant},
    {T::P565Dither, kWhite, false, C::Stepped, kAlpha, D::Constant},
    {T::P565Dither, kWhite, false, C::Stepped, kAdd, D::Constant},
    {T::P565Dither, kWhite, false, C::Stepped, kDarken, D::Constant},
    {T::P565Dither, kWhite, false, C::Stepped, kNoBlend, D::Constant},
    {T::X8888, kWhite, false, C::Stepped, kAlpha, D::Constant},
    {T::X8888, kWhite, false, C::Stepped, kAdd, D::Constant},
    {T::X8888, kWhite, false, C::Stepped, kDarken, D::Constant},
    {T::X8888, kWhite, false, C::Stepped, kNoBlend, D::Constant},
    // Perspective quads: coordinates given per pixel.
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::PerPixel, kAlpha, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::PerPixel, kAlpha, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::PerPixel, kAdd, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::PerPixel, kAdd, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::PerPixel, kNoBlend, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), false, C::PerPixel, kNoBlend, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::PerPixel, kAlpha, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::PerPixel, kAlpha, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::PerPixel, kAdd, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::PerPixel, kAdd, D::Constant},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::PerPixel, kNoBlend, D::None},
    {T::P565Dither, F(PixelFormat::Argb1555), true, C::PerPixel, kNoBlend, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), false, C::PerPixel, kAlpha, D::None},
    {T::X8888, F(PixelFormat::Argb8888), false, C::PerPixel, kAlpha, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), false, C::PerPixel, kAdd, D::None},
    {T::X8888, F(PixelFormat::Argb8888), false, C::PerPixel, kAdd, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), false, C::PerPixel, kNoBlend, D::None},
    {T::X8888, F(PixelFormat::Argb8888), false, C::PerPixel, kNoBlend, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), true, C::PerPixel, kAlpha, D::None},
    {T::X8888, F(PixelFormat::Argb8888), true, C::PerPixel, kAlpha, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), true, C::PerPixel, kAdd, D::None},
    {T::X8888, F(PixelFormat::Argb8888), true, C::PerPixel, kAdd, D::Constant},
    {T::X8888, F(PixelFormat::Argb8888), true, C::PerPixel, kNoBlend, D::None},
    {T::X8888, F(PixelFormat::Argb8888), true, C::PerPixel, kNoBlend, D::Constant},
};

}  // namespace
}  // namespace platform::raster
