#include <algorithm>

#include "common/numeric.h"
#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/image_objects.h"

namespace mo4D {

namespace {

// The colour key as a texel of the given layout, converted the way the texels themselves
// were written: each channel (a byte divided by 255) back to its byte, then packed. Scaling
// the fraction to the channel's range instead (trunc(c x 31)) misses about half of all key
// colours at 16 bits, where the texels keep the top bits of each byte.
uint32_t KeyTexel(const State& d, const platform::PixelMasks& m) {
  auto byte = [](float c) -> uint32_t {
    return uint32_t(std::clamp(TruncToInt(double(c) * 255.0 + 0.5), 0, 255));
  };
  return platform::PackArgb(m, byte(d.KeyRed) << 16 | byte(d.KeyGreen) << 8 | byte(d.KeyBlue));
}

}  // namespace

void SetColorKey(Engine& e, float red, float green, float blue) {
  State& d = e.d3d;
  if (d.TextureFormatIndex < 0 || size_t(d.TextureFormatIndex) >= d.TextureFormats.size()) return;
  d.KeyRed = red;
  d.KeyGreen = green;
  d.KeyBlue = blue;
  d.TextureKeyColor =
      KeyTexel(d, platform::MasksOf(d.TextureFormats[size_t(d.TextureFormatIndex)]));
}

int CopyMaskToAlpha(Engine& e, int texture, int mask) {
  platform::Surface* t = moDraw::ObjectSurface(e, texture);
  platform::Surface* m = moDraw::ObjectSurface(e, mask);
  if (!t || !m || t->Width() != m->Width() || t->Height() != m->Height()) return 0;
  platform::PixelMasks tm = t->Masks(), mm = m->Masks();
  if (!tm.alpha || t->IsLost() || m->IsLost()) return 0;
  int alphaShift = 0;
  while (!((tm.alpha >> alphaShift) & 1)) ++alphaShift;
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) {
      uint32_t texel = t->RawPixel(x, y) & ~tm.alpha;
      uint32_t maskPixel = m->RawPixel(x, y);
      uint32_t alpha;
      if (tm.bitsPerPixel == 16)
        alpha = (maskPixel & mm.blue) ? tm.alpha : 0;
      else
        alpha = ((maskPixel & mm.blue) << alphaShift) & tm.alpha;
      t->SetRawPixel(x, y, texel | alpha);
    }
  return 1;
}

void ColorKeyToAlpha(Engine& e, int image) {
  platform::Surface* t = moDraw::ObjectSurface(e, image);
  if (!t || t->IsLost()) return;
  platform::PixelMasks tm = t->Masks();
  if (!tm.alpha) return;
  // The key in the texture's own layout: the chosen format's key when the texture has it.
  uint32_t key = KeyTexel(e.d3d, tm);
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) {
      uint32_t texel = t->RawPixel(x, y) & ~tm.alpha;
      t->SetRawPixel(x, y, texel == key ? texel : texel | tm.alpha);
    }
}

}  // namespace mo4D
