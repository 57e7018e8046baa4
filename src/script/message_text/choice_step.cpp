/*
 * Runs the choosing state for one frame: the mouse is tried first, then the keys step on from
 * whatever that left selected, and the result goes into the script's text variable. Nothing is
 * kept here between frames; the selection lives in the message block, where its index and position
 * are written together so they agree.
 */
#include "script/message_text/choice_step.h"

#include <algorithm>
#include <cstdint>

#include "common/numeric.h"
#include "engine.h"
#include "script/input_sources.h"
#include "script/input_test_commands.h"
#include "script/variables.h"

namespace message_text {

namespace {

// A page starts with every y at -1, and scrolling can take a set y below 0, which drops that
// anchor from the choice too.
bool Exists(const MessageBlock& b, int32_t k) { return b.Get(AnchorY(k)) >= 0; }

void Select(const MessageBlock& b, int32_t k) {
  b.Set(msgChoice, k);
  b.Set(msgChoiceX, b.Get(AnchorX(k)));
  b.Set(msgChoiceY, b.Get(AnchorY(k)));
}

// The anchor nearest the mouse among those whose line the mouse is on, right of their
// start; the lower index wins ties.
void ChooseByMouse(Engine& e, const MessageBlock& b, const MessageWindow& w) {
  const int64_t mx = e.shell.MouseX, my = e.shell.MouseY;
  const int32_t base = BaseSizeOf(b);
  int32_t best = -1;
  int64_t bestDistance = 0;
  for (int32_t k = 0; k < kAnchors; ++k) {
    if (!Exists(b, k)) continue;
    double ax = double(b.Get(AnchorX(k))) + w.screenX;
    double ay = double(b.Get(AnchorY(k))) + w.screenY;
    // The band has no right edge: with anchors at x 20 and 100 on one line, a mouse at x 130
    // matches both, and the smaller offset, 30 against 110, picks the second.
    if (!(ax <= double(mx) && ay <= double(my) && double(my) <= ay + base)) continue;
    int64_t dx = int64_t{TruncToInt(ax)} - mx, dy = int64_t{TruncToInt(ay)} - my;
    int64_t distance = dx * dx + dy * dy;
    if (best < 0 || distance < bestDistance) {
      best = k;
      bestDistance = distance;
    }
  }
  if (best >= 0) Select(b, best);
}

// The first existing anchor after the selection in the direction of `step` (-1 or 1),
// else the first from the far end: the search wraps once.
void Move(const MessageBlock& b, int32_t step) {
  int64_t choice = b.Get(msgChoice);
  // The clamp copes with a choice outside 0-9: from 50, step -1 starts at 9. From 9, step 1 starts
  // at 10, so the first pass is empty and the second begins at 0.
  int64_t from =
      step < 0 ? std::min<int64_t>(choice - 1, kAnchors - 1) : std::max<int64_t>(choice + 1, 0);
  int64_t wrap = step < 0 ? kAnchors - 1 : 0;
  for (int64_t start : {from, wrap})
    for (int64_t k = start; k >= 0 && k < kAnchors; k += step)
      if (Exists(b, int32_t(k))) {
        Select(b, int32_t(k));
        return;
      }
}

}  // namespace

void RunChoiceStep(Engine& e, int32_t object, int32_t textSlot, int32_t flags,
                   const MessageBlock& block, const MessageWindow& window) {
  using namespace input_sources;
  if (flags & kChoiceMouse) ChooseByMouse(e, block, window);

  CmdIfInputChanged(e, object, 0, 0, 0, 0);
  const ObjectRecord* r = e.objects.At(object);
  if (r && r->Get(field::cRetVal) != 0) {
    bool upDown = flags & kChoiceUpDown, leftRight = flags & kChoiceLeftRight;
    if ((upDown && AnySource(e, kUp)) || (leftRight && AnySource(e, kLeft))) Move(block, -1);
    if ((upDown && AnySource(e, kDown)) || (leftRight && AnySource(e, kRight))) Move(block, 1);
  }

  int32_t k = block.Get(msgChoice);
  int32_t target = k >= 0 && k < kAnchors ? block.Get(AnchorTarget(k)) : -1;
  if (textSlot == 0) return;
  // Without a target the variable gets the number of the text already shown.
  SetVar(e, object, textSlot, target < 0 ? double(block.Get(msgTextShown)) : double(target));
}

}  // namespace message_text
