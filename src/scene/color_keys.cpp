#include "scene/color_keys.h"

#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/mo_draw.h"

namespace {

enum KeyMode : int32_t { kKeyBlack = 0, kKeyCorner = 1, kKeyGiven = 2 };

// The top-left pixel of an image object, read as the desktop reads a surface; false when the
// object has no surface or it cannot be read.
bool ReadCornerColor(Engine& e, int slot, int32_t& colorref) {
  platform::Surface* s = moDraw::ObjectSurface(e, slot);
  if (!s || s->IsLost() || s->Width() <= 0 || s->Height() <= 0) return false;
  colorref = static_cast<int32_t>(s->GetPixel(0, 0) & 0xFFFFFF);
  return true;
}

void KeyTexture(Engine& e, int texture, int32_t colorref) {
  mo4D::SetColorKey(e, static_cast<float>((colorref & 0xFF) / 255.0),
                    static_cast<float>(((colorref >> 8) & 0xFF) / 255.0),
                    static_cast<float>(((colorref >> 16) & 0xFF) / 255.0));
  mo4D::ColorKeyToAlpha(e, texture);
}

}  // namespace

void ApplyColorKeys(Engine& e, int32_t mode, int32_t given) {
  if (mode != kKeyBlack && mode != kKeyCorner && mode != kKeyGiven) return;
  const SceneData& sd = e.scene;
  for (int32_t image : sd.SceneImageTable) {
    if (image == 0) continue;
    if (mode == kKeyBlack)
      moDraw::SetColorKey(e, image, 0);
    else if (mode == kKeyCorner)
      moDraw::SetColorKeyFromCorner(e, image);
    else
      moDraw::SetColorKey(e, image, given);
  }
  if (e.draw.WorkImage != 0)
    moDraw::SetColorKey(e, e.draw.WorkImage, mode == kKeyBlack ? 0 : given);

  size_t images = sd.SceneImages.size();
  for (size_t k = 0; k < images; ++k) {
    const SceneImage& im = sd.SceneImages[k];
    if (im.Texture == 0 || im.OwnAlpha != 0) continue;
    int32_t key = mode == kKeyGiven ? given : 0;
    if (mode == kKeyCorner) {
      // The plain image object's top-left pixel; black when there is none to read.
      int plain = k < sd.SceneImageTable.size() ? sd.SceneImageTable[k] : 0;
      if (plain == 0 || !ReadCornerColor(e, plain, key)) key = 0;
    }
    KeyTexture(e, im.Texture, key);
  }
}
