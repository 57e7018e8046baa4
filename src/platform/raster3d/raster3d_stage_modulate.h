#pragma once
// Modulate: the source colour times the diffuse colour, c x d / 255 truncated (alpha from
// the texture alone where only its alpha counts), then the specular colour added to r, g, b,
// limited to 255. Colours come as constants or one 0xAARRGGBB a pixel.
#include <algorithm>
#include <cstring>

#include "platform/raster3d/raster3d_stage_fetch.h"

namespace platform::raster {
namespace {

template <class W>
[[gnu::always_inline]] inline Px<W> Broadcast(uint32_t c) {
  return {W::Set(int(c >> 24)), W::Set(int(c >> 16 & 255)), W::Set(int(c >> 8 & 255)),
          W::Set(int(c & 255))};
}

// The colours of pixels i.. of a run, constant or one a pixel (`valid` of them there).
template <class W, RunColour C>
struct Colours {
  Px<W> constant;
  const uint32_t* pixels;
  Colours(uint32_t c, const uint32_t* p) : pixels(p) {
    if constexpr (C == RunColour::Constant) constant = Broadcast<W>(c);
  }
  [[gnu::always_inline]] Px<W> At(int i, int valid) const {
    if constexpr (C != RunColour::PerPixel) {
      return constant;
    } else {
      Px<W> c;
      alignas(32) uint32_t part[W::N] = {};
      const uint32_t* from = pixels + i;
      if (valid < W::N)
        from = static_cast<const uint32_t*>(std::memcpy(part, from, size_t(valid) * 4));
      W::Split(W::LoadRaw(from), c.a, c.r, c.g, c.b);
      return c;
    }
  }
};

template <class W, RunColour D, bool AlphaOnly, RunColour S>
struct Modulation {
  Colours<W, D> diffuse;
  Colours<W, S> specular;
  Modulation(const Run& r) : diffuse(r.diffuse, r.diffuses), specular(r.specular, r.speculars) {}

  [[gnu::always_inline]] Px<W> Apply(Px<W> c, int i, int valid) const {
    // (Constants are read where they are: a copy of them each group costs more than the
    // multiplies.)
    if constexpr (D == RunColour::Constant) Diffuse(c, diffuse.constant);
    if constexpr (D == RunColour::PerPixel) Diffuse(c, diffuse.At(i, valid));
    if constexpr (S == RunColour::Constant) Specular(c, specular.constant);
    if constexpr (S == RunColour::PerPixel) Specular(c, specular.At(i, valid));
    return c;
  }
  [[gnu::always_inline]] static void Diffuse(Px<W>& c, const Px<W>& d) {
    if constexpr (!AlphaOnly) c.a = W::ProductDiv255(c.a, d.a);
    c.r = W::ProductDiv255(c.r, d.r);
    c.g = W::ProductDiv255(c.g, d.g);
    c.b = W::ProductDiv255(c.b, d.b);
  }
  [[gnu::always_inline]] static void Specular(Px<W>& c, const Px<W>& s) {
    const auto full = W::Set(255);
    c.r = W::Min(W::Add(c.r, s.r), full);
    c.g = W::Min(W::Add(c.g, s.g), full);
    c.b = W::Min(W::Add(c.b, s.b), full);
  }
};

}  // namespace
}  // namespace platform::raster
