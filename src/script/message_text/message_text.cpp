#include "script/message_text/message_text.h"

#include <algorithm>
#include <string_view>

#include "common/numeric.h"
#include "engine.h"
#include "script/message_text/choice_step.h"
#include "script/message_text/message_block.h"
#include "script/message_text/message_window.h"
#include "script/message_text/output_step.h"
#include "script/variables.h"

using namespace message_text;

namespace {

// The text number the command shows, or -1 when it names no entry.
int32_t TextNumber(Engine& e, int32_t object, int32_t a1, int32_t a2) {
  int32_t n = a2 != 0 ? TruncToInt(GetVar(e, object, a2)) : a1;
  return n >= 0 && size_t(n) < e.scene.TextTable.size() ? n : -1;
}

// A fresh page: cleared images, the pen at the text area's corner, no anchors.
void StartPage(Engine& e, const MessageBlock& b, const MessageWindow& w, int64_t& penX,
               int64_t& penY) {
  ClearPage(e, w);
  penX = w.x1;
  penY = w.y1;
  for (int32_t slot = msgAnchorX0; slot < msgStepDelay; ++slot) b.Set(slot, -1);
  b.Set(msgChoice, 0);
  b.Set(msgChoiceX, 0);
  b.Set(msgChoiceY, 0);
}

// The pen past the bottom of the text area: a page wait, or one scroll step. True when the
// frame goes on to type.
bool HandleOverflow(Engine& e, const MessageBlock& b, const MessageSettings& s,
                    const MessageWindow& w, int64_t shownEnd, int64_t penX, int64_t& penY) {
  bool overflows = penY + s.baseSize + 2 > w.y2;
  if (!overflows && s.overflow != kOverflowContinuous) return true;
  if (s.overflow == kOverflowPageWait) {
    b.Set(msgShownEnd, double(shownEnd));
    b.Set(msgPageStart, double(shownEnd));
    b.Set(msgState, kPageWait);
    return false;
  }
  ScrollPage(e, w, s.scrollStep);
  penY -= s.scrollStep;
  for (int32_t k = 0; k < kAnchors; ++k) {
    int32_t y = b.Get(AnchorY(k));
    if (y > 0) b.Set(AnchorY(k), double(int64_t{y} - s.scrollStep));
  }
  b.Set(msgPenX, double(penX));
  b.Set(msgPenY, double(penY));
  if (s.overflow != kOverflowContinuous) return false;
  // Continuous scrolling types while the window moves, until the pen nears the bottom.
  penY = std::max(penY, w.y1);
  return penY + s.baseSize + 2 <= w.drawY2 - s.baseSize;
}

}  // namespace

void CmdMessageText(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const ObjectRecord* window = e.objects.At(object);
  if (!window || !MessageBlock::Fits(a3)) return;
  int32_t text = TextNumber(e, object, a1, a2);
  if (text < 0) return;
  const MessageBlock b(e, object, a3);
  MessageWindow w = WindowOf(e, *window);

  int32_t state = b.Get(msgState);
  if (state == kChoosing) {
    RunChoiceStep(e, object, a2, a4, b, w);
    return;
  }
  if (state != kTyping && state != kRestart) return;

  // The same text goes on where it stopped; another text, or a restart, starts over.
  int64_t shownEnd = 0, pageStart = 0;
  if (text == b.Get(msgTextShown) && state == kTyping) {
    shownEnd = b.Get(msgShownEnd);
    pageStart = b.Get(msgPageStart);
  } else {
    if (state == kRestart) b.Set(msgState, kTyping);
    b.Set(msgShownEnd, 0);
    b.Set(msgPageStart, 0);
    b.Set(msgWait, 0);
  }
  b.Set(msgTextShown, text);

  int32_t wait = b.Get(msgWait);
  if (wait > 0) {
    b.Set(msgWait, wait - 1);
    return;
  }

  const MessageSettings s = ReadSettings(b, w.Margin());
  int64_t penX = b.Get(msgPenX), penY = b.Get(msgPenY);
  const bool pageStarts = shownEnd == pageStart;
  LoadCopies(e, *window, s.background, pageStarts, w);
  if (pageStarts) StartPage(e, b, w, penX, penY);
  if (!HandleOverflow(e, b, s, w, shownEnd, penX, penY)) return;

  // The page's bytes: offsets from the block are kept inside the entry.
  std::string_view entry = e.scene.TextTable[size_t(text)];
  entry = entry.substr(0, entry.find('\0'));
  const int64_t length = int64_t(entry.size());
  pageStart = std::clamp<int64_t>(pageStart, 0, length);
  OutputStep step(e, object, a2, b, s, w);
  step.page = entry.substr(size_t(pageStart));
  step.pageStart = pageStart;
  step.i = std::clamp<int64_t>(shownEnd - pageStart, 0, length - pageStart);
  step.budgetEnd = step.i + s.speed;
  step.penX = penX;
  step.penY = penY;
  RunOutputStep(step);
}
