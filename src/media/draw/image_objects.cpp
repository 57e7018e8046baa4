/*
 * Fills and empties the slots of the image table, and colours and keys the surfaces they own.
 * Loading, swapping and creating share one path: the slot's record is written, memory is taken
 * from the budget, `MakeSurface` builds the surface, the colour key is set, and the surface moves
 * into the slot last; a failure on the way clears the slot. `FillSlot` does this for files and
 * resources, trying the readers in a fixed order. `DescribeSurface` decides size and format for
 * both the budget count and the surface itself, so the two agree.
 */
#include "media/draw/image_objects.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "common/budgeted_read.h"
#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/bmp_reader.h"
#include "media/draw/picture_rows.h"
#include "media/draw/png_reader.h"
#include "media/draw/resources.h"
#include "media/error_box.h"
#include "platform/files/files.h"
#include "platform/text/text_encoding.h"

namespace moDraw {

namespace {

constexpr int kMaxSurfaceSide = kMaxPictureSide;

// An empty name marks a slot as free. Slots below `kInternalSlots` are never handed out, and 0
// means the table is full.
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
  o.held.Release();
}

// 100 gives 128. The limit stops the doubling at 16384, so a larger value gets 16384 and the shift
// cannot overflow.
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
  // A warning like every other picture failure, a picture beyond the memory budget
  // included: the load fails and the caller decides.
}

// The bytes of the surface MakeSurface would make for a w x h picture (0 when none).
uint64_t SurfaceBytesFor(Engine& e, int width, int height, int kind) {
  // `DescribeSurface` changes its size arguments, here this function's own copies, so the bytes
  // are those of the adjusted size: a 100 x 60 texture rounded to 128 x 64 counts as 128 x 64.
  platform::PixelFormat format;
  if (!DescribeSurface(e, width, height, kind, true, format)) return 0;
  return SurfaceBytes(width, height, format);
}

// The surface of a BMP or marked BMP file's bytes, or none.
std::unique_ptr<platform::Surface> LoadBitmapSurface(Engine& e, const std::vector<uint8_t>& bytes,
                                                     int kind, int slot,
                                                     const PictureReserve& reserve,
                                                     const bool& overBudget) {
  std::optional<Picture> picture = ReadBmp(bytes.data(), bytes.size(), &reserve);
  // A picture refused for its memory is not offered to the second reader, since the refusal says
  // nothing about its format.
  if (!picture && !overBudget) picture = ReadMarkedBmp(bytes, &reserve);
  if (!picture) return nullptr;
  // The picture's own size, which can differ from the surface size kept in the slot's record when
  // a texture is rounded or bounded.
  e.draw.PictureWidth[size_t(slot)] = picture->width;
  e.draw.PictureHeight[size_t(slot)] = picture->height;
  auto surface = MakeSurface(e, picture->width, picture->height, kind, true);
  if (surface) CopyBitmapToSurface(*surface, *picture);
  return surface;
}

// Loads the picture named in `slot`'s record into it, from `opened` when the file is open
// already; 0 or the failing result code.
uint32_t FillSlot(Engine& e, int slot, int* has32, const platform::GameFile* opened = nullptr) {
  State& d = e.draw;
  ImageObject& o = d.ImageObjectTable[size_t(slot)];
  o.held = BudgetLease(e.budget);
  // The file's bytes and the decoded picture count against the budget while the load lasts,
  // the surface for as long as the slot keeps it.
  BudgetLease loading(e.budget), decoding(e.budget);
  bool overBudget = false;
  // More than one reader may ask during a load, so each request first gives back what the last one
  // took; otherwise both would count. `overBudget` lets the code below tell a refusal from a file
  // no reader understands, as both come back as no picture.
  PictureReserve reserve = [&](int w, int h, uint64_t bytes) {
    decoding.Release();
    o.held.Release();
    if (decoding.Take(bytes) && o.held.Take(SurfaceBytesFor(e, w, h, o.kind))) return true;
    overBudget = true;
    return false;
  };
  try {
    std::vector<uint8_t> bytes;
    ReadResult read =
        opened ? ReadWithinBudget(*opened, kAnyFileSize, loading, bytes)
               : ReadWithinBudget(*e.platform.files, o.name, kAnyFileSize, loading, bytes);
    if (read == ReadResult::OverBudget) return kResultOutOfMemory;
    std::unique_ptr<platform::Surface> surface;
    // A failed read is not yet an error: the name may belong to a bitmap resource, which is looked
    // up next.
    if (read == ReadResult::Ok)
      surface = LoadBitmapSurface(e, bytes, o.kind, slot, reserve, overBudget);
    if (overBudget) return kResultOutOfMemory;
    if (!surface) {
      // The order decides between equal names: a BMP file wins over a resource, and a resource
      // wins over a PNG file.
      std::optional<Picture> picture = FindBitmapResource(o.name);
      std::optional<Dib> dib;
      if (!picture && read == ReadResult::Ok) dib = LoadPngBitmap(bytes, &reserve);
      if (overBudget) return kResultOutOfMemory;
      // 0 means that no reader and no resource gave a picture; `LoadFailed` then shows it as code
      // 0.
      if (!picture && !dib) return 0;
      bytes = {};
      // The file's share goes back to the budget before the surface is made, since the picture is
      // decoded by now.
      loading.Release();
      int width = picture ? picture->width : dib->width;
      int height = picture ? picture->height : dib->height;
      int bits = picture ? picture->bitsPerPixel : dib->bitsPerPixel;
      // Reported for resources and PNG files only; a BMP file that `LoadBitmapSurface` accepts
      // leaves it at 0 whatever its depth.
      if (has32 && bits == 32) *has32 = 1;
      d.PictureWidth[size_t(slot)] = width;
      d.PictureHeight[size_t(slot)] = height;
      // A resource did not pass through a reader that reserves, so the surface's share is taken
      // here, with 0 bytes for decoding.
      if (picture && !reserve(width, height, 0)) return kResultOutOfMemory;
      surface = MakeSurface(e, width, height, o.kind, true);
      if (!surface) return kResultInvalidParams;
      if (picture) {
        if (uint32_t r = CopyBitmapToSurface(*surface, *picture)) return r;
      } else if (!CopyDibToSurface(*surface, *dib)) {
        return kResultSurfaceLost;
      }
    }
    // Has to follow the copy: with a key colour of -1 the key is read from the top-left pixel.
    SetSurfaceColorKey(*surface, d.LoadKeyColor);
    o.key = d.LoadKeyColor;
    // `DescribeSurface` allows no side above 16384, so both sizes fit 16 bits.
    o.width = uint16_t(surface->Width());
    o.height = uint16_t(surface->Height());
    o.surface = std::move(surface);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // Success needs a value of its own because 0 already means that nothing was found.
  return UINT32_MAX;  // loaded
}

}  // namespace

bool DescribeSurface(Engine& e, int& width, int& height, int kind, bool forLoad,
                     platform::PixelFormat& format) {
  State& d = e.draw;
  // `format` is left unset on this return, so callers must not read it after false.
  if (!d.BackBuffer) return false;
  format = d.BackBuffer->Format();
  if (kind == kTexture) {
    const TextureSettings& t = d.Texture;
    // Only loaded textures take the chosen texture format; `CreateObject` passes false and gets
    // the back buffer's.
    if (forLoad && d.UseTextureFormat && t.HasTextureFormat) format = t.TextureFormat;
    // The steps run in this order: round up to powers of two, bound, then make square. With
    // `TextureShape` 6 and bounds of 1 to 256, 100 x 60 becomes 128 x 64 and then 128 x 128.
    if (t.TextureShape & 2) {
      width = width <= 1 ? 1 : PowerOfTwoAtLeast(width);
      height = height <= 1 ? 1 : PowerOfTwoAtLeast(height);
    }
    width = std::min(std::max(width, t.TextureMinWidth), t.TextureMaxWidth);
    height = std::min(std::max(height, t.TextureMinHeight), t.TextureMaxHeight);
    if (t.TextureShape & 4) width = height = std::max(width, height);
  }
  // Other kinds arrive here with the size they were given, so a zero or negative side is refused
  // at this point.
  return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
}

uint64_t SurfaceBytes(int width, int height, platform::PixelFormat format) {
  uint64_t bytesPerPixel = uint64_t(platform::MasksOf(format).bitsPerPixel / 8);
  // Five pixels of 16 bits take 10 bytes, padded to 12, so three such rows take 36. The 64-bit
  // arithmetic keeps large sizes from overflowing.
  return ((uint64_t(width) * bytesPerPixel + 3) & ~uint64_t(3)) * uint64_t(height);
}

std::unique_ptr<platform::Surface> MakeSurface(Engine& e, int width, int height, int kind,
                                               bool forLoad) {
  platform::PixelFormat format;
  if (!DescribeSurface(e, width, height, kind, forLoad, format)) return nullptr;
  return std::make_unique<platform::Surface>(width, height, format);
}

platform::Surface* ObjectSurface(Engine& e, int slot) {
  if (slot < 0 || slot >= kImageSlots) return nullptr;
  return e.draw.ImageObjectTable[size_t(slot)].surface.get();
}

namespace {

int LoadInto(Engine& e, const std::string& name, int kind, int* has32,
             const platform::GameFile* opened) {
  // Cleared ahead of the early returns, so the caller reads 0 after a failure too.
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
  // `FillSlot` reads the name and kind from the record, so they are written first. The name also
  // marks the slot as taken.
  o.name = name;
  o.source = 0;
  o.kind = kind;
  uint32_t r = FillSlot(e, slot, has32, opened);
  if (r != UINT32_MAX) {
    LoadFailed(e, "moDraw::LoadObject", name, r);
    // Emptying the name makes the slot free for the next load.
    ClearSlot(o);
    return 0;
  }
  return slot;
}

}  // namespace

int LoadObject(Engine& e, const std::string& name, int kind, int* has32) {
  return LoadInto(e, name, kind, has32, nullptr);
}

// Returns 1 rather than the slot. A name too long or a slot out of range leaves the old picture in
// place, but from the reset on it is gone: a failed load leaves the slot empty.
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
  // A created surface has no file, but the name must not be empty or `FreeSlot` would hand the
  // slot out again.
  o.name = "*";
  o.source = 0;
  o.kind = kind;
  o.held = BudgetLease(e.budget);
  platform::PixelFormat format;
  // Copies, because `DescribeSurface` adjusts them; `MakeSurface` gets the requested size and
  // applies the same rules itself.
  int w = width, h = height;
  std::unique_ptr<platform::Surface> surface;
  // The budget is asked before the surface is allocated, so a refusal costs no memory.
  if (DescribeSurface(e, w, h, kind, false, format) && o.held.Take(SurfaceBytes(w, h, format)))
    surface = MakeSurface(e, width, height, kind, false);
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

// Accepts the internal slots as well, unlike `SwapObject`. `source` and `kind` keep their old
// values until the slot is filled again, which overwrites both.
void ReleaseObject(Engine& e, int slot) {
  if (slot < 0 || slot >= kImageSlots) return;
  ImageObject& o = e.draw.ImageObjectTable[size_t(slot)];
  if (!o.surface) return;
  o.surface.reset();
  o.name.clear();
  o.key = 0;
  o.width = o.height = 0;
  o.held.Release();
}

int LoadTexture(Engine& e, const std::string& name, int mode, int& hasAlpha) {
  State& d = e.draw;
  // Set before the texture is loaded, because `DescribeSurface` reads it to choose the format. It
  // stays set for later texture loads.
  d.UseTextureFormat = mode == 1 ? 1 : 0;
  // The suffix goes after the whole name, extension included: "cat.png" looks for "cat.pnga.png".
  std::string maskName = name + "a.png";
  int mask = 0;
  // Only a mask that is there is loaded, from the file opened to find it.
  if (std::optional<platform::GameFile> file = e.platform.files->Open(maskName))
    mask = LoadInto(e, maskName, kSystemMemory, nullptr, &*file);
  int has32 = 0;
  int texture = LoadObject(e, name, kTexture, &has32);
  platform::Surface* surface = ObjectSurface(e, texture);
  bool format32 = surface && surface->Masks().bitsPerPixel == 32 && surface->Masks().alpha;
  // A picture with its own alpha wins over the mask, provided the surface kept 32 bits with an
  // alpha channel. `texture` is tested because after a failed load `surface` is that of slot 0.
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
  // The mask was needed only for the copy; clearing its slot returns its memory to the budget too.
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
  // The record keeps -1, meaning the corner pixel, and not the value found there.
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
  // Fills with raw value 0 whatever the slot's colour key is.
  return FillResult(s->Fill({0, 0, o.width, o.height}, 0));
}

uint32_t FillScreenWhite(Engine& e) {
  return FillBack(e, {0, 0, e.draw.BackSurfaceWidth, e.draw.BackSurfaceHeight}, e.draw.WhitePixel);
}

uint32_t FillScreenRect(Engine& e, int left, int top, int right, int bottom, uint32_t pixel) {
  // `pixel` is a raw surface value, not a 0x00BBGGRR colour, and its low 16 bits alone count:
  // 0x0001F800 fills with 0xF800.
  return FillBack(e, {left, top, right, bottom}, pixel & 0xFFFF);
}

}  // namespace moDraw

uint32_t CopyBitmapToSurface(platform::Surface& surface, const moDraw::Picture& picture, int left,
                             int top, int width, int height) {
  surface.Restore();
  // One zero side is enough to select the whole picture, and the given corner is then dropped.
  if (width == 0 || height == 0) {
    left = top = 0;
    width = picture.width;
    height = picture.height;
  }
  // The rectangle must lie inside the picture, as the rows are read straight from its pixels: in a
  // picture 100 wide, left 60 with width 50 ends at 110 and is refused.
  if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > picture.width ||
      top + height > picture.height)
    return kResultInvalidRect;
  // The rows already are 0xAARRGGBB, so the callback points into the picture and leaves its
  // scratch row unused.
  bool copied = moDraw::StretchRowsToSurface(
      surface, left, top, width, height, picture.width,
      [&](int y, uint32_t*) { return picture.argb.data() + size_t(y) * size_t(picture.width); });
  return copied ? 0 : kResultSurfaceLost;
}

// Lets the surface do the conversion: the colour is written to the top-left pixel, read back raw,
// and the old pixel restored. On a 565 surface, 0x0000FF (red) comes back as 0xF800.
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
  // Keeps only the bits a pixel has, 0xFFFF at 16 bits. Shifting a 32-bit value by 32 is
  // undefined, hence the test.
  if (bits < 32) value &= (1u << bits) - 1;
  surface.Unlock();
  if (colorref != -1) surface.SetRawPixel(0, 0, saved);
  return value;
}

void SetSurfaceColorKey(platform::Surface& surface, int32_t colorref) {
  surface.SetColorKey(uint32_t(MatchSurfaceColor(surface, colorref)));
}
