#include "script/message_text/output_step.h"

#include <algorithm>

#include "engine.h"
#include "media/draw/mo_draw.h"
#include "platform/text/font.h"
#include "script/message_text/glyph_passes.h"
#include "script/variables.h"

namespace message_text {

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kTab = 0x09;

// A lead byte with a second byte after it: a double-byte character. A lead byte just before
// the terminator is typed as a byte of its own, so the pair never reaches past the text.
bool DoubleByteAt(const OutputStep& s, int64_t k) {
  if (s.At(k + 1) == 0) return false;
  const char pair[2] = {char(s.At(k)), char(s.At(k + 1))};
  return platform::Cp932CharLength(std::string_view(pair, 2)) == 2;
}

void Glyph(OutputStep& s, int64_t length) {
  DrawGlyph(s.e, s.block, s.settings, s.penX, s.penY, s.page.substr(size_t(s.i), size_t(length)));
}

// One byte or character of text, or the end of the step.
void TextAt(OutputStep& s) {
  uint8_t c = s.At(s.i);
  const MessageSettings& set = s.settings;
  if (c == '%') {
    RunMarkup(s);
  } else if (DoubleByteAt(s, s.i)) {
    int32_t size = s.CurrentSize();
    if (s.penX + size >= s.window.x2) {
      s.NewLine();
      s.ended = true;
      return;
    }
    Glyph(s, 2);
    s.penX += size;
    s.i += 2;
  } else if (c == 0) {
    s.block.Set(msgState, kEnded);
    s.ended = true;
  } else if (c == kCarriageReturn) {
    // The byte after it (a line feed) goes with it, unless the text ends there.
    s.penX = s.window.x1;
    s.penY += set.LineHeight();
    s.i += s.At(s.i + 1) != 0 ? 2 : 1;
    s.ended = true;
  } else if (c == kTab) {
    s.penX += set.baseSize;
    s.i += 1;
  } else {
    if (s.penX + s.CurrentSize() / 2 >= s.window.x2) {
      s.NewLine();
      s.ended = true;
      return;
    }
    Glyph(s, 1);
    // Half-width bytes keep the grid of the base size whatever size they are drawn at.
    s.penX += set.baseSize / 2;
    s.i += 1;
  }
}

}  // namespace

void OutputStep::Jump(int64_t target) {
  if (textSlot != 0) SetVar(e, object, textSlot, double(target));
  pageStart = 0;
  block.Set(msgShownEnd, 0);
  block.Set(msgPageStart, 0);
  i = 0;
  ended = true;
}

void RunOutputStep(OutputStep& s) {
  Engine& e = s.e;
  moDraw::State& d = e.draw;
  const MessageWindow& w = s.window;
  platform::Surface* work = d.WorkImage != 0 ? moDraw::ObjectSurface(e, d.WorkImage) : nullptr;
  platform::Surface* target = d.BackSurface;
  // Without a work image the step still reads its text, but nothing can be drawn.
  d.BackSurface = work;
  if (work && w.copy)
    moDraw::BltOpaqueTo(e, d.WorkImage, 0, 0, w.copy, 0, 0, w.cellWidth, w.cellHeight);

  while (!s.ended && s.i < s.budgetEnd) TextAt(s);

  d.BackSurface = target;
  if (work && w.copy)
    moDraw::BltOpaqueTo(e, w.copy, 0, 0, d.WorkImage, 0, 0, w.cellWidth, w.cellHeight);
  ShowTextArea(e, w);
  s.block.Set(msgShownEnd, double(s.pageStart + s.i));
  s.block.Set(msgPenX, double(s.penX));
  s.block.Set(msgPenY, double(s.penY));
  if (!s.waitSet) s.block.Set(msgWait, s.block.Get(msgStepDelay));
}

}  // namespace message_text
