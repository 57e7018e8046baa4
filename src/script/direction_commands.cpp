#include "script/direction_commands.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "engine.h"
#include "objects/angles.h"
#include "script/arguments.h"
#include "script/object_geometry.h"

namespace {

struct Offset {
  double dx, dy;
};

// From the running object's centre to the target's centre; empty when either number names
// no object.
std::optional<Offset> CentreOffset(Engine& e, int32_t object, int32_t target) {
  const ObjectRecord* r = e.objects.At(object);
  const ObjectRecord* t = e.objects.At(target);
  if (!r || !t) return std::nullopt;
  return Offset{CentreX(*t) - CentreX(*r), CentreY(*t) - CentreY(*r)};
}

// The offset a direction is measured along: to the target's centre, or, aimed at itself,
// from where the object is now back to where it was at the start of the frame.
std::optional<Offset> DirectionOffset(Engine& e, int32_t object, int32_t target) {
  const ObjectRecord* r = e.objects.At(object);
  if (r && target == object)
    return Offset{double(r->Get(field::cXpos)) - r->Get(field::cXnpos),
                  double(r->Get(field::cYpos)) - r->Get(field::cYnpos)};
  return CentreOffset(e, object, target);
}

constexpr double kSteps256PerRadian = 40.74366543152521;   // 256 / 2 pi
constexpr double kSteps4096PerRadian = 651.8986469044033;  // 4096 / 2 pi

void FineDirection(Engine& e, int32_t object, double stepsPerRadian, int32_t steps, int32_t a1,
                   int32_t a2, int32_t a3) {
  std::optional<Offset> d = DirectionOffset(e, object, IntOperand(e, object, a2, a1));
  if (!d) return;
  SetVar(e, object, a3, StepsOf(std::atan2(d->dx, -d->dy) * stepsPerRadian, steps));
}

bool Within127(int32_t v) { return v >= -127 && v <= 127; }

// The direction of a whole-pixel offset in N directions: the map for short offsets (the
// centre entry, 0, for no offset), atan2 beyond them.
int32_t CoarseDirection(const AngleState& a, int32_t directions, int32_t x, int32_t y) {
  if (Within127(x) && Within127(y))
    return DirectionMapFor(a, directions)[size_t(DirectionMapIndex(x, y))];
  return StepsOf(std::atan2(double(x), -double(y)) / (2.0 * std::numbers::pi / directions),
                 directions);
}

void CoarseDirectionTo(Engine& e, int32_t object, int32_t directions, int32_t a1, int32_t a2,
                       int32_t a3) {
  std::optional<Offset> d = DirectionOffset(e, object, IntOperand(e, object, a2, a1));
  if (!d) return;
  SetVar(e, object, a3,
         CoarseDirection(e.angles, directions, TruncToInt(d->dx), TruncToInt(d->dy)));
}

// The direction code of the own velocity: the velocity scaled by 10 picks a map entry; a fast
// one is scaled by 0.5 instead. Too fast, or standing still at that scale, reports nothing.
void MotionDirection(Engine& e, int32_t object, int32_t directions, int32_t a1) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  o->Set(field::cRetVal, 0);
  double vx = o->Get(field::cXadd), vy = o->Get(field::cYadd);
  int32_t x = TruncToInt(vx * 10.0f), y = TruncToInt(vy * 10.0f);
  if (!Within127(x) || !Within127(y)) {
    x = TruncToInt(vx * 0.5);
    y = TruncToInt(vy * 0.5);
  }
  if (!Within127(x) || !Within127(y)) return;
  if (x == 0 && y == 0) return;
  o->Set(field::cRetVal, 1);
  SetVar(e, object, a1, DirectionMapFor(e.angles, directions)[size_t(DirectionMapIndex(x, y))]);
}

// Slot `first` + k of the running object, 0 when that number leaves the slot range.
double SlotAfter(Engine& e, int32_t object, int32_t first, int32_t k) {
  int64_t slot = int64_t(first) + k;
  return slot > INT32_MAX ? 0.0 : GetVar(e, object, static_cast<int32_t>(slot));
}

}  // namespace

void CmdAimAtObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  std::optional<Offset> d = CentreOffset(e, object, IntOperand(e, object, a3, a1));
  double s = ValueOperand(e, object, a4, a2);
  ObjectRecord* o = e.objects.At(object);
  if (!d || !o) return;
  // A target on the same centre gives no direction and a standing object, never a division
  // by zero.
  double length = static_cast<float>(std::sqrt(d->dx * d->dx + d->dy * d->dy));
  double ux = length == 0 ? 0.0 : d->dx / length;
  double uy = length == 0 ? 0.0 : d->dy / length;
  SetF(*o, field::cXadd, s * ux);
  SetF(*o, field::cYadd, s * uy);
}

void CmdDistanceTo(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  std::optional<Offset> d = CentreOffset(e, object, IntOperand(e, object, a3, a2));
  if (!d) return;
  SetVar(e, object, a1, std::sqrt(d->dx * d->dx + d->dy * d->dy));
}

void CmdPointLineDistance(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4) {
  double px = GetVar(e, object, a2), py = GetVar(e, object, a3);
  double ax = 0, ay = 0, bx = 0, by = 0;
  if (a4 != 0) {
    ax = SlotAfter(e, object, a4, 0);
    ay = SlotAfter(e, object, a4, 1);
    bx = SlotAfter(e, object, a4, 2);
    by = SlotAfter(e, object, a4, 3);
  }
  double length = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
  // Two equal points make no line: the quotient is then infinite or NaN and is stored as it
  // is, so the script's comparisons fail rather than see an old value (integer variables take
  // it through the truncation).
  SetVar(e, object, a1, ((by - ay) * (px - ax) - (bx - ax) * (py - ay)) / length);
}

void CmdDirectionTo(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  FineDirection(e, object, kSteps256PerRadian, 256, a1, a2, a3);
}
void CmdDirectionTo4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  FineDirection(e, object, kSteps4096PerRadian, 4096, a1, a2, a3);
}
void CmdDirectionTo128(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  CoarseDirectionTo(e, object, 128, a1, a2, a3);
}
void CmdDirectionTo64(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  CoarseDirectionTo(e, object, 64, a1, a2, a3);
}
void CmdDirectionTo32(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  CoarseDirectionTo(e, object, 32, a1, a2, a3);
}
void CmdDirectionTo16(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  CoarseDirectionTo(e, object, 16, a1, a2, a3);
}

void CmdMotionDirection16(Engine& e, int32_t object, int32_t a1, int32_t, int32_t, int32_t) {
  MotionDirection(e, object, 16, a1);
}
void CmdMotionDirection32(Engine& e, int32_t object, int32_t a1, int32_t, int32_t, int32_t) {
  MotionDirection(e, object, 32, a1);
}
void CmdMotionDirection8(Engine& e, int32_t object, int32_t a1, int32_t, int32_t, int32_t) {
  MotionDirection(e, object, 8, a1);
}
