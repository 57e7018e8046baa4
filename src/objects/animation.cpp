/*
 * Moves an object's sheet animation on by at most one frame per call. The public steppers differ
 * only in the Stepper they pass to Animate, which waits out the delay count, asks NextFrame for
 * the new frame, then stores the frame, the result and the sheet cell in the record.
 */
#include "objects/animation.h"

#include "engine.h"

namespace {

enum class Stepper { ForwardLoop, BackwardLoop, ForwardOnce, BackwardOnce };

int64_t Bound(const ObjectRecord& def, int32_t a) {
  return def.WordAt(field::kAnimBound0 + 4 * uint32_t(a));
}

// The frame after f and whether the animation goes on.
struct Step {
  int64_t frame;
  bool goesOn;
};

Step NextFrame(Stepper s, int32_t a, int64_t f, const ObjectRecord& def) {
  // With B[1] = 3 and B[2] = 7, animation 1 has low 3, first 4 and last 7, and animation 0 has low
  // -1, first 0 and last 3.
  const int64_t low = a >= 1 ? Bound(def, a) : -1;  // the frame before the first
  const int64_t first = low + 1;
  const int64_t last = a >= 1 ? Bound(def, a + 1) : Bound(def, 1);
  switch (s) {
    case Stepper::ForwardLoop:
    case Stepper::ForwardOnce: {
      int64_t n = f > low ? f + 1 : first;
      // In a range of 4 to 7, frame 7 gives 8 and so ends holding 7; a frame already past the end,
      // such as 9, restarts at 4.
      if (s == Stepper::ForwardOnce && n > last + 1) n = first;
      if (n > last) return {s == Stepper::ForwardLoop ? first : last, false};
      return {n, true};
    }
    case Stepper::BackwardLoop: {
      int64_t n = f > last ? last : f - 1;
      if (n <= low) return {last, false};
      return {n, true};
    }
    case Stepper::BackwardOnce: {
      int64_t n = f > last ? last : f - 1;
      // A frame at or below low is outside the range and starts again from last; stepping down
      // from first gives exactly low, which ends the animation.
      if (n < low) n = last;
      if (n <= low) return {first, false};
      return {n, true};
    }
  }
  return {f, true};
}

int32_t Animate(Engine& e, int32_t obj, Stepper s) {
  ObjectRecord* o = e.objects.At(obj);
  if (!o) return 1;
  int32_t defIndex = o->Get(field::SheetAnim);
  const ObjectRecord* def = defIndex != 0 ? e.objects.At(defIndex) : nullptr;
  const int32_t a = o->Get(field::cNowAnm);
  if (!def || a < 0 || a > kMaxAnimation) return 1;

  // Set before the delay check so that waiting calls report 1 too.
  o->Set(field::cRetVal, 1);
  int32_t count = o->Get(field::cAnmCnt);
  if (count != 0 && a == o->Get(field::LastAnim)) {
    // Unsigned arithmetic makes the lowest count wrap instead of overflowing.
    o->Set(field::cAnmCnt, static_cast<int32_t>(uint32_t(count) - 1));
    return 1;
  }
  Step step = NextFrame(s, a, o->Get(field::cNowFrm), *def);
  int16_t frame = static_cast<int16_t>(step.frame);  // frames are 16-bit
  o->Set(field::cNowFrm, frame);
  int32_t result = step.goesOn ? 1 : 0;
  o->Set(field::cRetVal, result);
  o->Set(field::LastAnim, a);
  SetSheetCell(*o, frame);
  o->Set(field::cAnmCnt, o->Get(field::cAnimSp));
  return result;
}

}  // namespace

int32_t AnimateForwardLoop(Engine& e, int32_t obj) { return Animate(e, obj, Stepper::ForwardLoop); }
int32_t AnimateBackwardLoop(Engine& e, int32_t obj) {
  return Animate(e, obj, Stepper::BackwardLoop);
}
int32_t AnimateForwardOnce(Engine& e, int32_t obj) { return Animate(e, obj, Stepper::ForwardOnce); }
int32_t AnimateBackwardOnce(Engine& e, int32_t obj) {
  return Animate(e, obj, Stepper::BackwardOnce);
}
