/*
 * Turns the offset between two objects into an angle step, and an angle step back into movement.
 * AimAtObject stores what AngleToObject measures, and MoveAlongAngle shifts a position. Both rely
 * on the engine's angle state, so a stored angle keeps its meaning only while the step count is
 * unchanged.
 */
#include "objects/angle_motion.h"

#include "common/numeric.h"
#include "engine.h"
#include "objects/angles.h"
#include "objects/motion_seams.h"

std::optional<int32_t> AngleToObject(const Engine& e, int32_t index, int32_t target) {
  const ObjectRecord* s = e.objects.At(index);
  const ObjectRecord* t = e.objects.At(target);
  if (!s || !t) return std::nullopt;
  double dx, dy;
  if (target == index) {
    // The object's own centre offset would cancel out here. Without movement both differences are
    // +0, and AngleOf gives a half turn, 128 of 256 steps.
    dx = double(s->Get(field::cXpos)) - s->Get(field::cXnpos);
    dy = double(s->Get(field::cYpos)) - s->Get(field::cYnpos);
  } else {
    dx = (double(t->Get(field::CentOffX)) + t->Get(field::cXnpos)) -
         (double(s->Get(field::CentOffX)) + s->Get(field::cXnpos));
    dy = (double(t->Get(field::CentOffY)) + t->Get(field::cYnpos)) -
         (double(s->Get(field::CentOffY)) + s->Get(field::cYnpos));
  }
  return AngleOf(e.angles, dx, dy);
}

void AimAtObject(Engine& e, int32_t index, int32_t target, int32_t targetSlot, int32_t resultSlot) {
  if (targetSlot != 0) target = TruncToInt(HandedDownVar(e, index, targetSlot));
  if (std::optional<int32_t> angle = AngleToObject(e, index, target))
    HandedDownSetVar(e, index, resultSlot, *angle);
}

void MoveAlongAngle(Engine& e, int32_t index, int32_t angle, int32_t angleSlot, int32_t speed,
                    int32_t speedSlot) {
  ObjectRecord* o = e.objects.At(index);
  if (!o) return;
  int32_t a = angleSlot != 0 ? TruncToInt(HandedDownVar(e, index, angleSlot)) : angle;
  // A literal 250 moves 2.5 per call, while a variable is used unscaled.
  double v = speedSlot != 0 ? HandedDownVar(e, index, speedSlot) : speed * 0.01;
  // Wraps negative and oversized angles: -64 & 255 is 192, a quarter turn left.
  a &= e.angles.AngleMask;
  o->Set(field::cXnpos, static_cast<float>(o->Get(field::cXnpos) + v * SinStep(e.angles, a)));
  o->Set(field::cYnpos, static_cast<float>(o->Get(field::cYnpos) + v * NegCosStep(e.angles, a)));
}
