#include "media/draw/image_objects.h"

#include <algorithm>
#include <cstdio>

#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/bmp_reader.h"
#include "media/draw/png_reader.h"
#include "media/draw/resources.h"
#include "media/error_box.h"
#include "platform/text_encoding.h"

namespace moDraw {

namespace {

constexpr int kMaxSurfaceSide = 16384;

int FreeSlot(State& d) {
  for (int i = kInternalSlots; i < kImageSlots; ++i)
    if (d.ImageObjectTable[size_t(i)].name.empty()) return i;
  return 0;
}

void ClearSlot(ImageObject& o) {
  o.surface.reset();
  o.name.clear();
  o.source = 0;
  o.kind = kDriverPlaced;
  o.key = 0;
  o.width = 0;
  o.height = 0;
}

int PowerOfTwoAtLeast(int v) {
  int p = 1;
  while (p < v && p < kMaxSurfaceSide) p <<= 1;
  return p;
}

std::string Hex(uint32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", code);
  return buf;
}

void LoadFailed(Engine& e, const char* where, const std::string& name, uint32_t code) {
  ShowError(e, where,
            "BMPファイルを読み込めません。:" + platform::Cp932ToUtf8(name) + ":code:" + Hex(code));
}

// Loads the picture named in `slot`'s record into it; 0 or the failing result code.
uint32_t FillSlot(Engine& e, int slot, int* has32) {
  State& d = e.draw;
  ImageObject& o = d.ImageObjectTable[size_t(slot)];
  std::unique_ptr<platform::Surface> surface = LoadBitmapSurface(e, o.name, o.kind, slot);
  if (!surface) {
    std::optional<Picture> picture = FindBitmapResource(o.name);
    if (!picture) {
      std::vector<uint8_t> bytes;
      if (e.platform.files->ReadAll(o.name, bytes)) {
        if (std::optional<Dib> dib = LoadPngBitmap(bytes)) picture = DibToPicture(*dib);
      }
    }
    if (!picture) return 0;
    if (has32 && picture->bitsPerPixel == 32) *has32 = 1;
    d.PictureWidth[size_t(slot)] = picture->width;
    d.PictureHeight[size_t(slot)] = picture->height;
    surface = MakeSurface(e, picture->width, picture->height, o.kind, true);
    if (!surface) return kResultInvalidParams;
    if (uint32_t r = CopyBitmapToSurface(*surface, *picture)) return r;
  }
  SetSurfaceColorKey(*surface, d.LoadKeyColor);
  o.key = d.LoadKeyColor;
  o.width = uint16_t(surface->Width());
  o.height = uint16_t(surface->Height());
  o.surface = std::move(surface);
  return UINT32_MAX;  // loaded
}

}  // namespace

std::unique_ptr<platform::Surface> MakeSurface(Engine& e, int width, int height, int kind,
                                               bool forLoad) {
  State& d = e.draw;
  if (!d.BackBuffer) return nullptr;
  platform::PixelFormat format = d.BackBuffer->Format();
  if (kind == kTexture) {
    const TextureSettings& t = d.Texture;
    if (forLoad && d.UseTextureFormat && t.HasTextureFormat) format = t.TextureFormat;
    if (t.TextureShape & 2) {
      width = width <= 1 ? 1 : PowerOfTwoAtLeast(width);
      height = height <= 1 ? 1 : PowerOfTwoAtLeast(height);
    }
    width = std::min(std::max(width, t.TextureMinWidth), t.TextureMaxWidth);
    height = std::min(std::max(height, t.TextureMinHeight), t.TextureMaxHeight);
    if (t.TextureShape & 4) width = height = std::max(width, height);
  }
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
    return nullptr;
  return std::make_unique<platform::Surface>(width, height, format);
}

platform::Surface* ObjectSurface(Engine& e, int slot) {
  if (slot < 0 || slot >= kImageSlots) return nullptr;
  return e.draw.ImageObjectTable[size_t(slot)].surface.get();
}

int LoadObject(Engine& e, const std::string& name, int kind, int* has32) {
  if (has32) *has32 = 0;
  if (name.size() > size_t(kMaxImageName)) {
    ShowError(e, "moDraw::LoadObject",
              "ファイル名またはリソース名が長すぎます。:" + platform::Cp932ToUtf8(name));
    return 0;
  }
  State& d = e.draw;
  int slot = FreeSlot(d);
  if (slot == 0) {
    ShowError(e, "moDraw::LoadObject", "オブジェクト数が多過ぎます");
    return 0;
  }
  ImageObject& o = d.ImageObjectTable[size_t(slot)];
  o.name = name;
  o.source = 0;
  o.kind = kind;
  uint32_t r = FillSlot(e, slot, has32);
  if (r != UINT32_MAX) {
    LoadFailed(e, "moDraw::LoadObject", name, r);
    ClearSlot(o);
    return 0;
  }
  return slot;
}

int SwapObject(Engine& e, const std::string& name, int slot, int kind) {
  if (name.size() > size_t(kMaxImageName)) {
    ShowError(e, "moDraw::SwapObject", "ファイル名またはリソース名が長すぎます");
    return 0;
  }
  if (slot < kInternalSlots || slot >= kImageSlots) return 0;
  ImageObject& o = e.draw.ImageObjectTable[size_t(slot)];
  o.surface.reset();
  o.name = name;
  o.source = 0;
  o.kind = kind;
  uint32_t r = FillSlot(e, slot, nullptr);
  if (r != UINT32_MAX) {
    LoadFailed(e, "moDraw::SwapObject", name, r);
    ClearSlot(o);
    return 0;
  }
  return 1;
}

int CreateObject(Engine& e, int width, int height, int kind) {
  State& d = e.draw;
  int slot = FreeSlot(d);
  if (slot == 0) {
    ShowError(e, "moDraw::CreateObject", "オブジェクト数が多過ぎます");
    return 0;
  }
  ImageObject& o = d.ImageObjectTable[size_t(slot)];
  o.name = "*";
  o.source = 0;
  o.kind = kind;
  std::unique_ptr<platform::Surface> surface = MakeSurface(e, width, height, kind, false);
  if (!surface) {
    ShowError(e, "moDraw::CreateObject", "スプライトを作成できません");
    ClearSlot(o);
    return 0;
  }
  SetSurfaceColorKey(*surface, d.LoadKeyColor);
  o.key = d.LoadKeyColor;
  o.width = uint16_t(surface->Width());
  o.height = uint16_t(surface->Height());
  o.surface = std::move(surface);
  return slot;
}

void ReleaseObject(Engine& e, int slot) {
  if (slot < 0 || slot >= kImageSlots) return;
  ImageObject& o = e.draw.ImageObjectTable[size_t(slot)];
  if (!o.surface) return;
  o.surface.reset();
  o.name.clear();
  o.key = 0;
  o.width = o.height = 0;
}

int LoadTexture(Engine& e, const std::string& name, int mode, int& hasAlpha) {
  State& d = e.draw;
  d.UseTextureFormat = mode == 1 ? 1 : 0;
  std::string maskName = name + "a.png";
  int mask = 0;
  if (e.platform.files->Resolve(maskName)) mask = LoadObject(e, maskName, kSystemMemory);
  int has32 = 0;
  int texture = LoadObject(e, name, kTexture, &has32);
  platform::Surface* surface = ObjectSurface(e, texture);
  bool format32 = surface && surface->Masks().bitsPerPixel == 32 && surface->Masks().alpha;
  if (texture && has32 == 1 && format32) {
    hasAlpha = 1;
  } else if (mode == 1 && texture) {
    // A mask that cannot be copied (another size) leaves the colour key to make the alpha.
    if (mask && mo4D::CopyMaskToAlpha(e, texture, mask)) {
      hasAlpha = 1;
    } else {
      mo4D::ColorKeyToAlpha(e, texture);
      hasAlpha = 0;
    }
  }
  if (mask) ClearSlot(d.ImageObjectTable[size_t(mask)]);
  return texture;
}

void SetColorKey(Engine& e, int slot, int32_t colorref) {
  platform::Surface* s = ObjectSurface(e, slot);
  if (!s) return;
  e.draw.ImageObjectTable[size_t(slot)].key = colorref;
  SetSurfaceColorKey(*s, colorref);
}

void SetColorKeyFromCorner(Engine& e, int slot) {
  platform::Surface* s = ObjectSurface(e, slot);
  if (!s) return;
  e.draw.ImageObjectTable[size_t(slot)].key = -1;
  s->SetColorKey(uint32_t(MatchSurfaceColor(*s, -1)));
}

namespace {
uint32_t FillResult(platform::BlitResult r) {
  switch (r) {
    case platform::BlitResult::Ok:
      return 0;
    case platform::BlitResult::Lost:
      return kResultSurfaceLost;
    default:
      return kResultInvalidRect;
  }
}

uint32_t FillBack(Engine& e, const platform::Rect& r, uint32_t value) {
  platform::Surface* s = e.draw.BackSurface;
  if (!s) return kResultInvalidParams;
  return FillResult(s->Fill(r, value));
}
}  // namespace

uint32_t ClearScreen(Engine& e) {
  return FillBack(e, {0, 0, e.draw.BackSurfaceWidth, e.draw.BackSurfaceHeight}, 0);
}

uint32_t ClearObject(Engine& e, int slot) {
  platform::Surface* s = ObjectSurface(e, slot);
  if (!s) return kResultInvalidParams;
  const ImageObject& o = e.draw.ImageObjectTable[size_t(slot)];
  return FillResult(s->Fill({0, 0, o.width, o.height}, 0));
}

uint32_t FillScreenWhite(Engine& e) {
  return FillBack(e, {0, 0, e.draw.BackSurfaceWidth, e.draw.BackSurfaceHeight}, e.draw.WhitePixel);
}

uint32_t FillScreenRect(Engine& e, int left, int top, int right, int bottom, uint32_t pixel) {
  return FillBack(e, {left, top, right, bottom}, pixel & 0xFFFF);
}

}  // namespace moDraw

std::unique_ptr<platform::Surface> LoadBitmapSurface(Engine& e, const std::string& name, int kind,
                                                     int slot) {
  std::vector<uint8_t> bytes;
  if (!e.platform.files->ReadAll(name, bytes)) return nullptr;
  std::optional<moDraw::Picture> picture = moDraw::ReadBmp(bytes.data(), bytes.size());
  if (!picture) picture = moDraw::ReadMarkedBmp(bytes);
  if (!picture) return nullptr;
  moDraw::State& d = e.draw;
  if (slot >= 0 && slot < moDraw::kImageSlots) {
    d.PictureWidth[size_t(slot)] = picture->width;
    d.PictureHeight[size_t(slot)] = picture->height;
  }
  auto surface = moDraw::MakeSurface(e, picture->width, picture->height, kind, true);
  if (!surface) return nullptr;
  CopyBitmapToSurface(*surface, *picture);
  return surface;
}

uint32_t CopyBitmapToSurface(platform::Surface& surface, const moDraw::Picture& picture, int left,
                             int top, int width, int height) {
  surface.Restore();
  if (width == 0 || height == 0) {
    left = top = 0;
    width = picture.width;
    height = picture.height;
  }
  if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > picture.width ||
      top + height > picture.height)
    return kResultInvalidRect;
  int pitch = 0;
  uint8_t* pixels = surface.Lock(pitch);
  if (!pixels) return kResultSurfaceLost;
  int sw = surface.Width(), sh = surface.Height();
  for (int y = 0; y < sh; ++y) {
    int py = top + int(int64_t(y) * height / sh);
    for (int x = 0; x < sw; ++x) {
      int px = left + int(int64_t(x) * width / sw);
      surface.SetRawPixel(x, y, surface.PixelFromArgb(picture.At(px, py)));
    }
  }
  surface.Unlock();
  return 0;
}

int64_t MatchSurfaceColor(platform::Surface& surface, int32_t colorref) {
  uint32_t saved = 0;
  bool lost = surface.IsLost();
  if (colorref != -1 && !lost) {
    saved = surface.RawPixel(0, 0);
    surface.SetPixel(0, 0, uint32_t(colorref));
  }
  int pitch = 0;
  if (!surface.Lock(pitch)) return -1;
  uint32_t value = surface.RawPixel(0, 0);
  int bits = surface.Masks().bitsPerPixel;
  if (bits < 32) value &= (1u << bits) - 1;
  surface.Unlock();
  if (colorref != -1) surface.SetRawPixel(0, 0, saved);
  return value;
}

void SetSurfaceColorKey(platform::Surface& surface, int32_t colorref) {
  surface.SetColorKey(uint32_t(MatchSurfaceColor(surface, colorref)));
}
