/*
 * Script commands that change an object's position, velocity and polar pair. The set and add
 * commands with an angle only pick an `AngleForm`; `SetMotion` and `AddMotion` do the work,
 * sharing `Operands` for the arguments and `VectorAt` for the direction. Direction 0 points
 * towards negative y and a quarter turn towards positive x. Sums are formed in double and narrowed
 * once when stored in the record's float fields, so later steps read the narrowed values back.
 */
#include "script/motion_commands.h"

#include <cmath>
#include <span>

#include "engine.h"
#include "objects/angles.h"
#include "script/arguments.h"
#include "script/object_geometry.h"

namespace {

// Where a command takes its unit vectors from: a sine table of 256 or 4096 steps whatever the
// configured resolution is, or the fixed integer vectors of 128 to 16 directions, which give
// scripts written for coarse directions exact, repeatable velocities.
struct AngleForm {
  // Has to be a power of two, as `steps - 1` serves as the mask that wraps a direction, and `steps
  // / 4` as a quarter turn.
  int32_t steps;
  bool fixedVectors;
};
constexpr AngleForm kSine256{256, false};
constexpr AngleForm kSine4096{4096, false};
constexpr AngleForm kUnits128{128, true};
constexpr AngleForm kUnits64{64, true};
constexpr AngleForm kUnits32{32, true};
constexpr AngleForm kUnits16{16, true};

struct Vector {
  double x, y;
};

// Any count other than 4096 gets the 256-step table, so callers may pass only these two.
std::span<const double> FixedSineTable(const AngleState& a, int32_t steps) {
  return steps == 4096 ? std::span<const double>(a.SineTable4096)
                       : std::span<const double>(a.SineTable256);
}

// The vector of length s at direction k (already masked to the form): (s sin, -s cos).
Vector VectorAt(const AngleState& a, AngleForm f, int32_t k, double s) {
  if (f.fixedVectors) {
    // The table entries are in ten-thousandths: an entry of 10000 with s = 2.5 gives a component
    // of 2.5.
    UnitVectors u = UnitVectorTable(f.steps);
    return {s * u.x[size_t(k)] * 0.0001, s * u.y[size_t(k)] * 0.0001};
  }
  std::span<const double> t = FixedSineTable(a, f.steps);
  // The cosine is the sine a quarter turn further on. The index is not wrapped, so the table has
  // to run past a full turn: k = 255 of 256 steps reads entry 319.
  return {s * t[size_t(k)], -s * t[size_t(k + f.steps / 4)]};
}

// The polar pair recomputed from the velocity as it now stands.
void PolarFromVelocity(const AngleState& a, ObjectRecord& o) {
  double x = o.Get(field::cXadd), y = o.Get(field::cYadd);
  o.Set(field::cMAngle, AngleOf(a, x, y));
  SetF(o, field::cMSpeed, std::sqrt(x * x + y * y));
}

// Angle operand (a1, slot a2) and speed operand (slot a4, else a3 in hundredths) of the set
// and add commands.
struct AngleAndSpeed {
  int32_t k;
  double s;
};
AngleAndSpeed Operands(Engine& e, int32_t object, AngleForm f, int32_t a1, int32_t a2, int32_t a3,
                       int32_t a4) {
  // The mask also wraps negative angles: -1 becomes 255 in a 256-step form. A literal speed of 250
  // means 2.5.
  return {IntOperand(e, object, a2, a1) & (f.steps - 1), ValueOperand(e, object, a4, a3)};
}

// Replaces x and y velocity and the polar pair together; z stays as it is. The pair comes from the
// operands, not from the stored velocity, so a negative speed is kept: speed -2 at direction 0
// gives velocity (0, 2) with angle 0 and speed -2.
void SetMotion(Engine& e, int32_t object, AngleForm f, int32_t a1, int32_t a2, int32_t a3,
               int32_t a4) {
  AngleAndSpeed op = Operands(e, object, f, a1, a2, a3, a4);
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  Vector v = VectorAt(e.angles, f, op.k, op.s);
  SetF(*o, field::cXadd, v.x);
  SetF(*o, field::cYadd, v.y);
  // The same direction in configured steps; exact, as S is a multiple of every form's count
  // except 4096 at 256 steps, which drops the fine bits.
  o->Set(field::cMAngle, static_cast<int32_t>(int64_t(op.k) * e.angles.AngleSteps / f.steps));
  SetF(*o, field::cMSpeed, op.s);
}

// The operand's direction may be coarse, but the sum can point anywhere, so the pair has to be
// measured from the new velocity instead of taken from the operands.
void AddMotion(Engine& e, int32_t object, AngleForm f, int32_t a1, int32_t a2, int32_t a3,
               int32_t a4) {
  AngleAndSpeed op = Operands(e, object, f, a1, a2, a3, a4);
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  Vector v = VectorAt(e.angles, f, op.k, op.s);
  AddF(*o, field::cXadd, v.x);
  AddF(*o, field::cYadd, v.y);
  PolarFromVelocity(e.angles, *o);
}

// Moves the position by d along direction (a1, slot a2) of a fixed sine table.
void StepAlong(Engine& e, int32_t object, int32_t steps, int32_t a1, int32_t a2, int32_t a3,
               int32_t a4) {
  int32_t k = IntOperand(e, object, a2, a1) & (steps - 1);
  double d = ValueOperand(e, object, a4, a3);
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  // Only the position changes. With d = 5 at direction 0, y drops by 5 and x stays.
  std::span<const double> t = FixedSineTable(e.angles, steps);
  AddF(*o, field::cXnpos, d * t[size_t(k)]);
  o->Set(field::cYnpos,
         static_cast<float>(double(o->Get(field::cYnpos)) - d * t[size_t(k + steps / 4)]));
}

// Writes the parent's velocity, with the object's own added if `addOwn` is set, to slots a1 and
// a2. cRetVal tells whether the parent is active, but the slots are filled for an inactive parent
// too; only a missing parent leaves them untouched.
void ParentVelocity(Engine& e, int32_t object, int32_t a1, int32_t a2, bool addOwn) {
  ObjectRecord* r = e.objects.At(object);
  ObjectRecord* p = ParentOf(e, object);
  // This also covers r: `ParentOf` gives null when the object itself does not exist, so r can be
  // used below without a check of its own.
  if (!p) {
    SetRetVal(e, object, 0);
    return;
  }
  double x = p->Get(field::cXadd), y = p->Get(field::cYadd);
  if (addOwn) {
    x += r->Get(field::cXadd);
    y += r->Get(field::cYadd);
  }
  if (a1 != 0) SetVar(e, object, a1, x);
  if (a2 != 0) SetVar(e, object, a2, y);
  SetRetVal(e, object, p->State() == kStateActive ? 1 : 0);
}

}  // namespace

void CmdApplyVelocity(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  AddF(*o, field::cXnpos, o->Get(field::cXadd));
  AddF(*o, field::cYnpos, o->Get(field::cYadd));
  AddF(*o, field::cZnpos, o->Get(field::cZadd));
}

void CmdApplyVelocityWithParent(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  CmdApplyVelocity(e, object, 0, 0, 0, 0);
  ObjectRecord* o = e.objects.At(object);
  // With `cParent` 0, `ParentOf` would return the object itself and its velocity would be added
  // twice.
  if (!o || o->Get(field::cParent) == 0) return;
  // A parent link that leads out of the table moves the object by its own velocity only.
  const ObjectRecord* p = ParentOf(e, object);
  if (!p) return;
  AddF(*o, field::cXnpos, p->Get(field::cXadd));
  AddF(*o, field::cYnpos, p->Get(field::cYadd));
  AddF(*o, field::cZnpos, p->Get(field::cZadd));
}

// Slots a1 and a2 come first, with a3 and a4 in hundredths as their fallbacks: a3 = 12345 means
// 123.45. Both are read before either field is written.
void CmdSetScreenPos(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  double x = ValueOperand(e, object, a1, a3), y = ValueOperand(e, object, a2, a4);
  if (ObjectRecord* o = e.objects.At(object)) {
    SetF(*o, field::cXnpos, x);
    SetF(*o, field::cYnpos, y);
  }
}

// The polar pair is left alone, so a later `CmdMoveAlongAngle` replaces this velocity with one
// built from the older pair.
void CmdSetVelocity(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  double x = ValueOperand(e, object, a1, a3), y = ValueOperand(e, object, a2, a4);
  if (ObjectRecord* o = e.objects.At(object)) {
    SetF(*o, field::cXadd, x);
    SetF(*o, field::cYadd, y);
  }
}

void CmdSetMotionAngle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetMotion(e, object, kSine256, a1, a2, a3, a4);
}
void CmdSetMotion4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetMotion(e, object, kSine4096, a1, a2, a3, a4);
}
void CmdSetMotion128(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetMotion(e, object, kUnits128, a1, a2, a3, a4);
}
void CmdSetMotion64(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetMotion(e, object, kUnits64, a1, a2, a3, a4);
}
void CmdSetMotion32(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetMotion(e, object, kUnits32, a1, a2, a3, a4);
}
// Direction 4 is a quarter turn here, where the 128-direction form needs 32 for the same heading.
void CmdSetMotion16(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetMotion(e, object, kUnits16, a1, a2, a3, a4);
}

void CmdAddMotionAngle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AddMotion(e, object, kSine256, a1, a2, a3, a4);
}
void CmdAddMotion4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AddMotion(e, object, kSine4096, a1, a2, a3, a4);
}
void CmdAddMotion128(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AddMotion(e, object, kUnits128, a1, a2, a3, a4);
}
void CmdAddMotion64(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AddMotion(e, object, kUnits64, a1, a2, a3, a4);
}
void CmdAddMotion32(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AddMotion(e, object, kUnits32, a1, a2, a3, a4);
}
void CmdAddMotion16(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AddMotion(e, object, kUnits16, a1, a2, a3, a4);
}

// Adds two polar vectors through their components and stores only the resulting pair; the velocity
// fields stay until `CmdMoveAlongAngle`. Speed 3 towards negative y plus 4 towards positive x
// gives (4, -3), so a speed of 5. The operand angle is in configured steps, not in 256ths.
void CmdAddPolarMotion(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const AngleState& an = e.angles;
  int32_t k = IntOperand(e, object, a2, a1) & an.AngleMask;
  double s = ValueOperand(e, object, a4, a3);
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  int32_t m = o->Get(field::cMAngle);
  double speed = o->Get(field::cMSpeed);
  double x = speed * SinStep(an, m) + s * SinStep(an, k);
  double y = speed * NegCosStep(an, m) + s * NegCosStep(an, k);
  // This one truncates the direction where the velocity commands round it.
  o->Set(field::cMAngle, TruncatedStepsOf(std::atan2(x, -y) / an.RadiansPerStep, an.AngleSteps));
  SetF(*o, field::cMSpeed, std::sqrt(x * x + y * y));
}

// New velocity = damping * old velocity + force along the angle. With damping 0.9, an old velocity
// of (10, 0) and a force of 1 at direction 0, the result is (9, -1). The force is always the
// literal a3 in hundredths, because a4 names the damping slot.
void CmdPushByAngle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  int32_t k = IntOperand(e, object, a2, a1) & 255;
  double force = static_cast<float>(a3 * 0.01);
  // The damping slot is always read: slot 0 reads 0 and drops the old velocity.
  double damping = GetVar(e, object, a4);
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  const std::vector<double>& t = e.angles.SineTable256;
  double x = force * t[size_t(k)] + damping * o->Get(field::cXadd);
  double y = damping * o->Get(field::cYadd) - force * t[size_t(k + 64)];
  SetF(*o, field::cXadd, x);
  SetF(*o, field::cYadd, y);
  PolarFromVelocity(e.angles, *o);
}

// Touches only the polar pair. With a mask of 1023, angle 1000 turned by 50 becomes 26, and angle
// 10 turned by -50 becomes 984. The speed is not clamped and may go below zero, which reverses the
// movement.
void CmdTurnMotion(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  int32_t turn = IntOperand(e, object, a2, a1);
  double change = ValueOperand(e, object, a4, a3);
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  uint32_t angle = uint32_t(o->Get(field::cMAngle)) + uint32_t(turn);  // wraps, never overflows
  o->Set(field::cMAngle, static_cast<int32_t>(angle & uint32_t(e.angles.AngleMask)));
  AddF(*o, field::cMSpeed, change);
}

// Rebuilds the velocity from the pair and moves the object in the same call, so running
// `CmdApplyVelocity` as well in that frame moves it twice. The old x and y velocity is lost; z is
// neither changed nor applied.
void CmdMoveAlongAngle(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  int32_t m = o->Get(field::cMAngle) & e.angles.AngleMask;
  o->Set(field::cMAngle, m);
  double speed = o->Get(field::cMSpeed);
  SetF(*o, field::cXadd, speed * SinStep(e.angles, m));
  SetF(*o, field::cYadd, speed * NegCosStep(e.angles, m));
  AddF(*o, field::cXnpos, o->Get(field::cXadd));
  AddF(*o, field::cYnpos, o->Get(field::cYadd));
}

void CmdStepAlongAngle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  StepAlong(e, object, 256, a1, a2, a3, a4);
}

void CmdStepAlongAngle4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4) {
  StepAlong(e, object, 4096, a1, a2, a3, a4);
}

// Places the next object on a circle round the running object's position, not its centre. The
// angle is the sum of slots a1 and a2, added unsigned so that it wraps, and neither argument has a
// literal form. The position is set afresh, so rounding errors in it do not build up.
void CmdOrbitNextObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const ObjectRecord* r = e.objects.At(object);
  // The scratch record has no object after it.
  ObjectRecord* next = r ? e.objects.At(object + 1) : nullptr;
  if (!next) return;
  uint32_t sum = uint32_t(SlotInt(e, object, a2)) + uint32_t(SlotInt(e, object, a1));
  int32_t angle = static_cast<int32_t>(sum & uint32_t(e.angles.AngleMask));
  double radius = ValueOperand(e, object, a4, a3);
  SetF(*next, field::cXnpos, double(r->Get(field::cXnpos)) + radius * SinStep(e.angles, angle));
  SetF(*next, field::cYnpos, double(r->Get(field::cYnpos)) + radius * NegCosStep(e.angles, angle));
  SetVar(e, object + 1, a1, angle);
}

// a3 picks the axes: 0 both, 1 only x, 2 only y; other values move nothing. The amount is the
// other object's `cXlsadd` and `cYlsadd`, not its velocity fields.
void CmdMoveWithObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  const ObjectRecord* t = e.objects.At(IntOperand(e, object, a2, a1));
  ObjectRecord* o = e.objects.At(object);
  if (!t || !o) return;
  if (a3 == 0 || a3 == 1) AddF(*o, field::cXnpos, t->Get(field::cXlsadd));
  if (a3 == 0 || a3 == 2) AddF(*o, field::cYnpos, t->Get(field::cYlsadd));
}

void CmdGetParentVelocity(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  ParentVelocity(e, object, a1, a2, false);
}

// The sum goes to the two slots, not straight into the object's velocity. An object with `cParent`
// 0 counts as its own parent and gets twice its own velocity.
void CmdAddParentVelocity(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  ParentVelocity(e, object, a1, a2, true);
}

// The mouse point becomes the position, not the centre, so the object's centre lies off the
// pointer by its centre offset.
void CmdFollowMouse(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  if (ObjectRecord* o = e.objects.At(object)) {
    o->Set(field::cXnpos, static_cast<float>(e.shell.MouseX));
    o->Set(field::cYnpos, static_cast<float>(e.shell.MouseY));
  }
}
