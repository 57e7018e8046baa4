#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/image_objects.h"

namespace mo4D {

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
  uint32_t key = t->ColorKey() & ~tm.alpha;
  for (int y = 0; y < t->Height(); ++y)
    for (int x = 0; x < t->Width(); ++x) {
      uint32_t texel = t->RawPixel(x, y) & ~tm.alpha;
      t->SetRawPixel(x, y, texel == key ? texel : texel | tm.alpha);
    }
}

}  // namespace mo4D
