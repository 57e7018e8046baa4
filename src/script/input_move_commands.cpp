#include "script/input_move_commands.h"

#include "engine.h"
#include "objects/angles.h"
#include "script/arguments.h"
#include "script/input_sources.h"

namespace {

using Args = int32_t;
using namespace input_sources;

// Directions of the eight-way unit vectors, 0 up and clockwise; kNone is no movement.
constexpr int kNone = -1;
constexpr int kDirUp = 0, kDirRight = 2, kDirDown = 4, kDirLeft = 6;

// The direction of a vertical and a horizontal sign (each -1, 0 or 1).
int Direction8(int vertical, int horizontal) {
  if (vertical < 0) return horizontal < 0 ? 7 : horizontal > 0 ? 1 : kDirUp;
  if (vertical > 0) return horizontal < 0 ? 5 : horizontal > 0 ? 3 : kDirDown;
  return horizontal < 0 ? kDirLeft : horizontal > 0 ? kDirRight : kNone;
}
// Four ways: the vertical input wins outright.
int Direction4(int vertical, int horizontal) {
  if (vertical < 0) return kDirUp;
  if (vertical > 0) return kDirDown;
  return horizontal < 0 ? kDirLeft : horizontal > 0 ? kDirRight : kNone;
}

// Stops the object, then sets it moving at speed s in direction d (none stays stopped).
void Move(Engine& e, int32_t object, double s, int d) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  r->Set(field::cXadd, 0.0f);
  r->Set(field::cYadd, 0.0f);
  if (d == kNone) return;
  UnitVectors unit = UnitVectorTable(8);
  // The factor is a 32-bit float before the table entry scales it.
  double factor = NarrowToFloat(s * 0.0001);
  r->Set(field::cXadd, NarrowToFloat(factor * unit.x[static_cast<size_t>(d)]));
  r->Set(field::cYadd, NarrowToFloat(factor * unit.y[static_cast<size_t>(d)]));
}

double Speed(Engine& e, int32_t object, int32_t a1, int32_t a2) {
  return ValueOperand(e, object, a2, a1);
}

int StickDirection(const moSystem::JoystickState& j, bool eightWays) {
  Stick s = StickOf(j);
  return eightWays ? Direction8(Sign(s.y), Sign(s.x)) : Direction4(Sign(s.y), Sign(s.x));
}

void MoveByStick(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t joystick,
                 bool eightWays) {
  const moSystem::JoystickState* j = Joystick(e, joystick);
  if (!j) return;
  Move(e, object, Speed(e, object, a1, a2), StickDirection(*j, eightWays));
}

// The keypad digit of a direction: 8 up, 9 up-right, 6 right... 5 for none.
int KeypadCode(int d) {
  constexpr int kCodes[8] = {8, 9, 6, 3, 2, 1, 4, 7};
  return d == kNone ? 5 : kCodes[d];
}

// The inertia step of one frame on `cXadd`. `direction` is -1 left, 1 right, 0 neither.
// Friction slows a free object to a stop. Pushed, the clamping rule stops at the maximum at
// once; the decaying rule holds a speed that just reached the maximum there and lets a speed
// above it fall by the friction each frame.
enum class Rule { Clamp, Decay };
void Inertia(Engine& e, int32_t object, int direction, double maximum, int32_t a3, int32_t a4,
             Rule rule) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  double acceleration = static_cast<float>(a3 * 0.01);
  double friction = a4 != 0 ? GetVar(e, object, a4) : acceleration * 0.5;
  double v = r->Get(field::cXadd);
  if (direction == 0) {
    if (v < 0) v += friction;
    if (v > 0) v -= friction;
    if (v > -friction && v < friction) v = 0;
  } else if (rule == Rule::Clamp) {
    // Only the pushed side is bounded: a speed beyond the other side's maximum is left to
    // the acceleration.
    v += direction * acceleration;
    if (direction > 0 && v > maximum) v = maximum;
    if (direction < 0 && v < -maximum) v = -maximum;
  } else {
    // Mirrored for the left: work on the speed towards the pushed side.
    double toward = direction * v;
    if (toward >= maximum && toward < maximum + friction) {
      toward = maximum;
    } else {
      double pushed = toward + acceleration;
      toward = pushed <= maximum ? pushed : pushed - (friction + acceleration);
    }
    v = direction * toward;
  }
  r->Set(field::cXadd, NarrowToFloat(v));
}

double Maximum(Engine& e, int32_t object, int32_t a1, int32_t a2) {
  return ValueOperand(e, object, a2, a1);
}

void InertiaByStick(Engine& e, int32_t object, int32_t joystick, double maximum, int32_t a3,
                    int32_t a4) {
  const moSystem::JoystickState* j = Joystick(e, joystick);
  if (!j) return;
  Inertia(e, object, Sign(StickOf(*j).x), maximum, a3, a4, Rule::Clamp);
}

}  // namespace

void CmdMoveByInput4(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  Move(e, object, Speed(e, object, a1, a2), Direction4(CombinedVertical(e), CombinedHorizontal(e)));
}

void CmdMoveByInput8(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  Move(e, object, Speed(e, object, a1, a2), Direction8(CombinedVertical(e), CombinedHorizontal(e)));
}

void CmdMoveByInput8Anim(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  r->Set(field::cNowAnm, int16_t(KeypadCode(kNone)));
  int d = Direction8(CombinedVertical(e), CombinedHorizontal(e));
  Move(e, object, Speed(e, object, a1, a2), d);
  r->Set(field::cNowAnm, int16_t(KeypadCode(d)));
}

void CmdMoveByKeys4(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  Move(e, object, Speed(e, object, a1, a2),
       Direction4(KeyAxis(e, kUp, kDown), KeyAxis(e, kLeft, kRight)));
}

void CmdMoveByKeys8(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  Move(e, object, Speed(e, object, a1, a2),
       Direction8(KeyAxis(e, kUp, kDown), KeyAxis(e, kLeft, kRight)));
}

void CmdMoveByJoy4(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  MoveByStick(e, object, a1, a2, 1, false);
}
void CmdMoveByJoy2x4(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  MoveByStick(e, object, a1, a2, 2, false);
}
void CmdMoveByJoy8(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  MoveByStick(e, object, a1, a2, 1, true);
}
void CmdMoveByJoy2x8(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  MoveByStick(e, object, a1, a2, 2, true);
}
void CmdMoveByJoyN4(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  MoveByStick(e, object, a1, a2, a3, false);
}
void CmdMoveByJoyN8(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  MoveByStick(e, object, a1, a2, a3, true);
}

void CmdMoveInputInertia(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  Inertia(e, object, CombinedHorizontal(e), Maximum(e, object, a1, a2), a3, a4, Rule::Decay);
}

void CmdMoveInertiaKeys(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  Inertia(e, object, KeyAxis(e, kLeft, kRight), Maximum(e, object, a1, a2), a3, a4, Rule::Clamp);
}

void CmdMoveInertiaJoy(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  InertiaByStick(e, object, 1, Maximum(e, object, a1, a2), a3, a4);
}

void CmdMoveInertiaJoy2(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  InertiaByStick(e, object, 2, Maximum(e, object, a1, a2), a3, a4);
}

void CmdMoveInertiaJoyN(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  // a1 names the joystick, so the maximum has only its slot form.
  InertiaByStick(e, object, a1, a2 != 0 ? GetVar(e, object, a2) : 0.0, a3, a4);
}
