/*
 * Keeps a single font for text on the drawing target and draws or measures with it. The creation
 * calls fill the shared `Description` and hand over to `Create`, which replaces `Current` and
 * notes the present `BackSurface` as `Target`. Drawing goes through `Canvas`, which refuses once
 * `BackSurface` is no longer that target, so a font has to be created again after the target
 * changes. `InitFonts` builds the installed-font list that creation by name searches, so it has to
 * run before a name can match.
 */
#include "media/draw/fonts.h"

#include <algorithm>
#include <optional>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "platform/text/text_encoding.h"

namespace moDraw {

namespace {

constexpr size_t kFaceNameBytes = 35;  // the list's names hold 36 bytes with the terminator

// Gives 1, 2 or 3, never the -1 that `CreateFontByName` treats as no match.
int32_t KindOf(uint8_t charset) { return charset == 128 ? 1 : charset == 2 ? 3 : 2; }

// Leaves `face` alone, which is what lets an unknown style keep the face of the creation before
// it.
void FillDescription(FontDescription& f, int height, int angle, int bold, int italic,
                     int underline) {
  f.height = height;
  // Tenths of a degree, so 45 becomes 450. The product is made in 64 bits because a large angle
  // times ten does not fit 32.
  f.escapement = SaturateToInt32(int64_t(angle) * 10);
  f.weight = bold == 1 ? 700 : bold == 0 ? 400 : 0;
  f.italic = uint8_t(italic);
  f.underline = uint8_t(underline);
  // The charset for creation by style; `CreateFontByName` overwrites it after a match.
  f.charset = 128;
}

// Creates the described font and selects it into the drawing target's text state.
void Create(Engine& e) {
  State& d = e.draw;
  FontState& fs = d.Fonts;
  // Released before anything can fail, so a failed creation leaves neither font nor target and the
  // text calls draw nothing.
  ReleaseFont(e);
  if (!e.platform.fonts) return;
  const FontDescription& f = fs.Description;
  platform::FontRequest request;
  request.face = f.face;
  request.height = f.height;
  request.escapement = f.escapement;
  request.weight = f.weight;
  request.italic = f.italic != 0;
  request.underline = f.underline != 0;
  request.charset = f.charset;
  fs.Current = e.platform.fonts->CreateFont(request);
  if (!fs.Current) return;
  fs.Target = d.BackSurface;
  // Each new font starts with opaque black on white. The colours remembered by `SetTextColors` are
  // not applied here, so they have to be set again after a creation.
  fs.TargetTextColor = 0x000000;
  fs.TargetBackColor = 0xFFFFFF;
  fs.TargetTransparent = false;
}

// The text state of the surface the font was selected into, over its pixels as they are now.
// Nothing when the drawing target has changed since (its pixels may be gone), the surface has
// lost its memory, or it is not in one of the display's two layouts.
std::optional<platform::TextCanvas> Canvas(Engine& e) {
  FontState& fs = e.draw.Fonts;
  platform::Surface* s = fs.Target;
  // The pointers are compared before `s` is dereferenced: a target that is no longer `BackSurface`
  // may already be destroyed.
  if (!fs.Current || !s || s != e.draw.BackSurface) return std::nullopt;
  const platform::PixelFormat f = s->Format();
  if (f != platform::PixelFormat::Rgb565 && f != platform::PixelFormat::Xrgb8888 &&
      f != platform::PixelFormat::Argb8888)
    return std::nullopt;
  int pitch = 0;
  uint8_t* pixels = s->Lock(pitch);
  if (!pixels) return std::nullopt;
  platform::TextCanvas canvas({pixels, pitch, s->Width(), s->Height(), s->BytesPerPixel() * 8});
  canvas.SelectFont(fs.Current);
  canvas.SetTextColor(fs.TargetTextColor);
  canvas.SetBkColor(fs.TargetBackColor);
  canvas.SetBkTransparent(fs.TargetTransparent);
  return canvas;
}

}  // namespace

void InitFonts(Engine& e) {
  FontState& fs = e.draw.Fonts;
  fs.Ready = true;
  fs.Description = FontDescription{};
  fs.Installed.fill(InstalledFont{});
  fs.InstalledCount = 0;
  // Without a font service the list stays empty, and creation by name falls back to the Gothic
  // face.
  if (!e.platform.fonts) return;
  for (const platform::InstalledFace& face : e.platform.fonts->InstalledFaces())
    if (!EnumFontProc(e, face)) break;
}

// The installed-font list survives this; `InitFonts` is what resets it.
void ReleaseFonts(Engine& e) {
  ReleaseFont(e);
  FontState& fs = e.draw.Fonts;
  fs.Ready = false;
  fs.Description = FontDescription{};
}

int EnumFontProc(Engine& e, const platform::InstalledFace& face) {
  FontState& fs = e.draw.Fonts;
  if (fs.InstalledCount >= kInstalledFontSlots) return 0;
  InstalledFont& entry = fs.Installed[size_t(fs.InstalledCount)];
  entry.name = face.name.substr(0, kFaceNameBytes);
  entry.kind = KindOf(face.charset);
  entry.charset = face.charset;
  ++fs.InstalledCount;
  return 1;
}

void CreateFontByStyle(Engine& e, int style, int height, int angle, int bold, int italic,
                       int underline) {
  FontDescription& f = e.draw.Fonts.Description;
  // Any other style leaves `face` as it was, which after a failed name search is the Gothic face.
  if (style == 0)
    f.face = platform::Utf8ToCp932(kMinchoStyleFace);
  else if (style == 1)
    f.face = platform::Utf8ToCp932(kGothicStyleFace);
  FillDescription(f, height, angle, bold, italic, underline);
  Create(e);
}

void CreateFontByName(Engine& e, const std::string& face, int height, int angle, int bold,
                      int italic, int underline) {
  FontState& fs = e.draw.Fonts;
  FontDescription& f = fs.Description;
  FillDescription(f, height, angle, bold, italic, underline);
  f.face = face;
  // Names are compared byte for byte, and the first of several equal entries supplies the charset.
  auto match = std::find_if(fs.Installed.begin(), fs.Installed.end(),
                            [&](const InstalledFont& i) { return i.name == face; });
  if (match != fs.Installed.end() && match->kind != -1) {
    f.charset = match->charset;
  } else {
    f.face = platform::Utf8ToCp932(kGothicStyleFace);
    f.charset = 128;
  }
  Create(e);
}

// Clearing the target along with the font makes `Canvas` and `MeasureTextInRect` refuse. A second
// call changes nothing.
void ReleaseFont(Engine& e) {
  FontState& fs = e.draw.Fonts;
  fs.Current.reset();
  fs.Target = nullptr;
}

void SetTextColors(Engine& e, uint32_t colour, uint32_t background, int transparent) {
  FontState& fs = e.draw.Fonts;
  fs.TextColor = colour;
  fs.BackColor = background;
  if (!fs.Current) return;
  fs.TargetTextColor = colour;
  fs.TargetBackColor = background;
  // Transparency is only switched on here: a later call with 0 keeps it until the next font is
  // created.
  if (transparent != 0) fs.TargetTransparent = true;
}

void DrawTextAt(Engine& e, int x, int y, std::string_view text) {
  // Text ends at its first NUL byte; without one, `find` gives `npos` and `substr` keeps the whole
  // view.
  if (auto canvas = Canvas(e)) canvas->TextOut(x, y, text.substr(0, text.find('\0')));
}

void DrawTextInRect(Engine& e, int left, int top, int right, int bottom, std::string_view text,
                    int align) {
  // Checked before `kAlign` is indexed, which has entries for 0 to 2 only.
  if (align < 0 || align > 2) return;
  auto canvas = Canvas(e);
  if (!canvas) return;
  static constexpr uint32_t kAlign[3] = {platform::kDtLeft, platform::kDtCenter,
                                         platform::kDtRight};
  platform::Rect r{left, top, right, bottom};
  canvas->DrawText(text.substr(0, text.find('\0')), r,
                   platform::kDtWordBreak | platform::kDtNoPrefix | kAlign[align]);
}

int MeasureTextInRect(Engine& e, int left, int top, int right, int bottom, std::string_view text) {
  FontState& fs = e.draw.Fonts;
  // The surface's format and memory are not checked, so a height can come back where
  // `DrawTextInRect` would draw nothing.
  if (!fs.Current || !fs.Target || fs.Target != e.draw.BackSurface) return 0;
  // Measuring lays the text out without touching pixels: no lock is needed.
  platform::TextCanvas canvas({});
  canvas.SelectFont(fs.Current);
  platform::Rect r{left, top, right, bottom};
  return canvas.DrawText(text.substr(0, text.find('\0')), r,
                         platform::kDtCalcRect | platform::kDtWordBreak | platform::kDtNoPrefix);
}

}  // namespace moDraw
