#include "script/text_window_commands.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/blits.h"
#include "media/draw/fonts.h"
#include "media/draw/image_objects.h"
#include "objects/draw_frame.h"
#include "script/arguments.h"
#include "script/scene_image_copies.h"
#include "script/text_reveal.h"

namespace {

constexpr int32_t kDefaultSize = 24;
constexpr uint32_t kShadowColour = 0x101010;  // RGB(16, 16, 16)

// The block of variables from slot k of the running object.
struct Block {
  Engine& e;
  int32_t object;
  int32_t k;
  int32_t Get(int32_t slot) const { return SlotInt(e, object, k + slot); }
  void Put(int32_t slot, int64_t value) const { SetVar(e, object, k + slot, double(value)); }
};

struct WindowFont {
  int32_t index = 0;
  int32_t size = kDefaultSize;
  int32_t angle = 0;
  int32_t weight = 0;
  int32_t italic = 0;
  int32_t underline = 0;
  uint32_t colour = 0;
};

// A rectangle in the drawing layer's int coordinates: the hit box with its inclusive right
// and bottom edges made exclusive, moved by (dx, dy).
struct WindowRect {
  int left, top, right, bottom;
};
WindowRect HitRect(const ObjectRecord& o, int64_t dx, int64_t dy) {
  return {SaturateToInt32(o.Get(field::cHitX1) + dx), SaturateToInt32(o.Get(field::cHitY1) + dy),
          SaturateToInt32(int64_t(o.Get(field::cHitX2)) + 1 + dx),
          SaturateToInt32(int64_t(o.Get(field::cHitY2)) + 1 + dy)};
}

// Creates the window's font on the drawing target in `colour`, the background transparent.
void CreateWindowFont(Engine& e, const WindowFont& f, uint32_t colour) {
  const SceneData& s = e.scene;
  int32_t record = -1;
  if (f.index >= 0 && size_t(f.index) < s.FontNameList.size())
    record = s.FontNameList[size_t(f.index)];
  if (record >= 0 && size_t(record) < s.SceneTable.size())
    moDraw::CreateFontByName(e, s.SceneTable[size_t(record)].Text(), f.size, f.angle, f.weight,
                             f.italic, f.underline);
  else
    moDraw::CreateFontByStyle(e, f.index, f.size, f.angle, f.weight, f.italic, f.underline);
  moDraw::SetTextColors(e, colour, 0, 1);
}

// Drops characters from the front of the text until its word-wrapped height fits `height`;
// returns the number of bytes dropped.
size_t FitText(Engine& e, const ObjectRecord& o, const WindowFont& f, std::string& text,
               int64_t height) {
  CreateWindowFont(e, f, f.colour);
  const WindowRect r = HitRect(o, 0, 0);
  size_t dropped = 0;
  while (!text.empty() &&
         moDraw::MeasureTextInRect(e, r.left, r.top, r.right, r.bottom, text) > height) {
    size_t n = CharLengthAt(text, 0);
    text.erase(0, n);
    dropped += n;
  }
  moDraw::ReleaseFont(e);
  return dropped;
}

// The text in the window rectangle moved by (dx, dy): with `shadow` first a dark copy one
// pixel right and down, then the text in the window's colour.
void DrawWindowText(Engine& e, const ObjectRecord& o, const WindowFont& f, std::string_view text,
                    int32_t align, int64_t dx, int64_t dy, bool shadow) {
  if (shadow) {
    CreateWindowFont(e, f, kShadowColour);
    const WindowRect s = HitRect(o, dx + 1, dy + 1);
    moDraw::DrawTextInRect(e, s.left, s.top, s.right, s.bottom, text, align);
    moDraw::ReleaseFont(e);
  }
  CreateWindowFont(e, f, f.colour);
  const WindowRect r = HitRect(o, dx, dy);
  moDraw::DrawTextInRect(e, r.left, r.top, r.right, r.bottom, text, align);
  moDraw::ReleaseFont(e);
}

// An image window: the image is wiped back to its working copy, the text is drawn on the work
// image cleared to 0, and only the text pixels are copied onto the image.
void DrawOnImage(Engine& e, const ObjectRecord& o, const WindowFont& f, std::string_view text,
                 int32_t align, bool shadow) {
  const int shown = PlainImage(e, o);
  if (!shown) return;
  moDraw::State& d = e.draw;
  const int32_t w = o.Get(field::CellWidth), h = o.Get(field::CellHeight);
  moDraw::BltOpaqueTo(e, shown, 0, 0, LoadWorkingCopy(e, o.Get(field::dBMPID)), 0, 0, w, h);
  platform::Surface* work = moDraw::ObjectSurface(e, d.WorkImage);
  if (!work) return;
  platform::Surface* target = d.BackSurface;
  d.BackSurface = work;
  // Only the part of the cell the work image has can be cleared (and drawn).
  moDraw::FillScreenRect(e, 0, 0, std::clamp(w, 0, work->Width()), std::clamp(h, 0, work->Height()),
                         0);
  DrawWindowText(e, o, f, text, align, 0, 0, shadow);
  d.BackSurface = target;
  moDraw::BltKeyedTo(e, shown, 0, 0, d.WorkImage, 0, 0, w, h);
}

void TextWindow(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, bool shadow) {
  if (!e.objects.At(object)) return;
  // A block that would run past the variables has no state to keep.
  if (a3 < 0 || int64_t(a3) + kTwBlockSlots > kVariableSlots) return;
  const int32_t n = IntOperand(e, object, a2, a1);
  const std::vector<std::string>& texts = e.scene.TextTable;
  if (n < 0 || size_t(n) >= texts.size()) return;
  std::string_view entry = texts[size_t(n)];
  entry = entry.substr(0, entry.find('\0'));

  const Block b{e, object, a3};
  size_t pageStart = 0, shownEnd = 0;
  if (b.Get(kTwTextNumber) == n && b.Get(kTwState) != kWindowRestart) {
    // Offsets from the script are kept inside the entry, the page start not past the end.
    pageStart = size_t(std::clamp<int64_t>(b.Get(kTwPageStart), 0, int64_t(entry.size())));
    shownEnd =
        size_t(std::clamp<int64_t>(b.Get(kTwShownEnd), int64_t(pageStart), int64_t(entry.size())));
  } else {
    b.Put(kTwState, kWindowRevealing);
  }
  const int64_t speed = std::max(b.Get(kTwSpeed), 1);
  WindowFont f;
  f.index = b.Get(kTwFont);
  f.size = b.Get(kTwSize);
  if (f.size == 0) f.size = kDefaultSize;

  int64_t lines = b.Get(kTwLines);
  if (lines == 0) {
    const ObjectRecord& o = *e.objects.At(object);
    const int64_t height = int64_t(o.Get(field::cHitY2)) - o.Get(field::cHitY1) + 1;
    if (height < f.size) return;
    lines = height / f.size;
    b.Put(kTwLines, lines);
  }

  f.weight = b.Get(kTwWeight);
  f.italic = b.Get(kTwItalic);
  f.underline = b.Get(kTwUnderline);
  f.colour = uint32_t(b.Get(kTwRed) & 0xFF) | uint32_t(b.Get(kTwGreen) & 0xFF) << 8 |
             uint32_t(b.Get(kTwBlue) & 0xFF) << 16;
  f.angle = b.Get(kTwAngle);
  const int32_t align = b.Get(kTwAlign);
  const bool mark = b.Get(kTwMark) != 0;

  RevealedText r = RevealText(entry, pageStart, shownEnd, speed, mark);
  if (r.newPage) b.Put(kTwPageStart, int64_t(r.pageStart));
  if (r.stateChanged) b.Put(kTwState, r.state);
  b.Put(kTwShownEnd, int64_t(r.shownEnd));
  b.Put(kTwTextNumber, n);

  // The block's writes may have landed on the object's own fields: read them afterwards.
  const ObjectRecord& o = *e.objects.At(object);
  const size_t dropped = FitText(e, o, f, r.shown, lines * f.size);
  // The window scrolls within its page; behind a page break the next page starts whole.
  b.Put(kTwPageStart, int64_t(r.newPage ? r.pageStart : r.shownFrom + dropped));

  if (o.Get(field::dBMPID) >= 0)
    DrawOnImage(e, o, f, r.shown, align, shadow);
  else
    DrawWindowText(e, o, f, r.shown, align, DrawCoordinate(o.Get(field::dXdwpos)),
                   DrawCoordinate(o.Get(field::dYdwpos)), shadow);
}

}  // namespace

void CmdTextWindow(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  TextWindow(e, object, a1, a2, a3, false);
}

void CmdTextWindowShadow(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  TextWindow(e, object, a1, a2, a3, true);
}
