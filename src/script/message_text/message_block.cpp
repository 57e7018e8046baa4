#include "script/message_text/message_block.h"

#include <algorithm>

#include "common/numeric.h"
#include "engine.h"
#include "script/variables.h"

namespace message_text {

bool MessageBlock::Fits(int32_t base) {
  return base >= 1 && int64_t{base} + kBlockSlots <= kVariableSlots;
}

int32_t MessageBlock::Get(int32_t slot) const {
  return TruncToInt(GetVar(e_, object_, base_ + slot));
}

void MessageBlock::Set(int32_t slot, double value) const {
  SetVar(e_, object_, base_ + slot, value);
}

int32_t BaseSizeOf(const MessageBlock& block) {
  int32_t base = block.Get(msgBaseSize);
  return base == 0 ? 24 : base;
}

MessageSettings ReadSettings(const MessageBlock& block, int64_t margin) {
  MessageSettings s;
  s.speed = std::max(block.Get(msgSpeed), 1);
  s.lineGap = block.Get(msgLineGap);
  s.baseSize = BaseSizeOf(block);
  int32_t large = block.Get(msgLargeSize);
  s.largeSize = large >= 1 ? large : SaturateToInt32(2 * int64_t{s.baseSize});
  int32_t small = block.Get(msgSmallSize);
  s.smallSize = small >= 1 ? small : std::max(s.baseSize / 2, 1);
  // A step beyond the margin would scroll rows of the margin into the text area; a margin
  // of nothing (or less) still scrolls by one row, so the window never stops for good.
  int64_t step = std::max(block.Get(msgScrollStep), 1);
  step = std::min(step, margin);
  s.scrollStep = int32_t(std::max<int64_t>(step, 1));
  s.overflow = block.Get(msgOverflow);
  s.background = block.Get(msgBackground) != 0;
  return s;
}

}  // namespace message_text
