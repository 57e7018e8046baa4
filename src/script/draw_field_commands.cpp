// The two commands that set record fields the draw types read: the current source rectangle
// (an emitter's working clip rectangle) and one character of the label.
#include <algorithm>

#include "common/numeric.h"
#include "engine.h"
#include "script/arguments.h"
#include "script/drawing_commands.h"
#include "script/object_targets.h"

namespace {

// Record words hold 32 bits: a corner past the range stops at its end.

// A slot's value, or the fallback when the slot argument is 0.
int64_t SlotOr(Engine& e, int32_t object, int32_t slot, int64_t fallback) {
  return slot != 0 ? SlotInt(e, object, slot) : fallback;
}

struct Box {
  RecordField<int32_t> left, top, right, bottom;
};
// Where each kind keeps the rectangle the command sets, and where its default comes from.
constexpr Box kEmitterSet{field::emClipRectLeft, field::emClipRectTop, field::emClipRectRight,
                          field::emClipRectBottom};
constexpr Box kEmitterDefault{field::emClipLeft, field::emClipTop, field::emClipRight,
                              field::emClipBottom};
constexpr Box kSpriteSet{field::dDrawX1, field::dDrawY1, field::dDrawX2, field::dDrawY2};
constexpr Box kSpriteDefault{field::SrcX1, field::cAnimY, field::SrcX2, field::SrcY2};

}  // namespace

// The corner comes from slots a2 and a2 + 1, the width from slot a3 and the height from slot
// a4, all read on the running object; each slot argument that is 0 keeps the default's.
void CmdSetDrawRect(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* t = e.objects.At(RunningOr(object, a1));
  if (!t) return;
  const bool emitter = IsEmitterKind(t->Kind());
  const Box& set = emitter ? kEmitterSet : kSpriteSet;
  const Box& def = emitter ? kEmitterDefault : kSpriteDefault;
  const int64_t left = SlotOr(e, object, a2, t->Get(def.left));
  const int64_t top = a2 != 0 ? SlotInt(e, object, NextSlot(a2)) : t->Get(def.top);
  const int64_t width = SlotOr(e, object, a3, int64_t(t->Get(def.right)) - t->Get(def.left));
  const int64_t height = SlotOr(e, object, a4, int64_t(t->Get(def.bottom)) - t->Get(def.top));
  const int32_t x1 = SaturateToInt32(left), y1 = SaturateToInt32(top);
  t->Set(set.left, x1);
  t->Set(set.top, y1);
  t->Set(set.right, SaturateToInt32(x1 + width));
  t->Set(set.bottom, SaturateToInt32(y1 + height));
}

// Label byte a1 (0 to 11) of object a4 becomes the low byte of slot a2, else of the literal
// a3. No terminating byte is written: the label reader never reads past the label's bytes.
void CmdSetLabelChar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (a1 < 0 || a1 >= int32_t(field::kLabelSize)) return;
  const int32_t value = IntOperand(e, object, a2, a3);
  ObjectRecord* t = e.objects.At(RunningOr(object, a4));
  if (!t) return;
  t->Set(RecordField<uint8_t>{field::kLabel + uint32_t(a1)}, uint8_t(value & 0xFF));
}
