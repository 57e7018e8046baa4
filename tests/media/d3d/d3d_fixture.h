#pragma once
#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/draw_fixture.h"
#include "media/draw/image_objects.h"

// A started display with its 3D layer, 3D in use, and helpers to read vertices.
class D3DTest : public DrawTest {
 public:
  explicit D3DTest(int bits = 32) : DrawTest(bits) {}

  bool Start3D(int width = 64, int height = 48) {
    if (!Start(width, height) || !e().d3d.Ready) return false;
    e().script.s3DFlg = 1;
    return true;
  }

  const platform::Vertex3D& Vertex(int flat, int i) {
    return e().d3d.Flats[size_t(flat)].vertices[size_t(i)];
  }

  // A texture image object of w x h in the chosen texture format, pixels from `argb(x, y)`.
  template <typename F>
  int MakeTexture(int w, int h, F argb) {
    int id = moDraw::CreateObject(e(), w, h, moDraw::kTexture);
    if (!id) return 0;
    auto& slot = e().draw.ImageObjectTable[size_t(id)].surface;
    slot = std::make_unique<platform::Surface>(w, h, e().draw.Texture.TextureFormat);
    platform::Surface* s = slot.get();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s->SetRawPixel(x, y, s->PixelFromArgb(argb(x, y)));
    e().draw.PictureWidth[size_t(id)] = w;
    e().draw.PictureHeight[size_t(id)] = h;
    return id;
  }
};
