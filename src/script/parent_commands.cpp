#include "script/parent_commands.h"

#include <cmath>
#include <numbers>

#include "engine.h"
#include "objects/angle_motion.h"
#include "objects/angles.h"
#include "script/arguments.h"
#include "script/object_geometry.h"

namespace {

int32_t ActiveFlag(const ObjectRecord& p) { return p.State() == kStateActive ? 1 : 0; }

// Places the running object at the parent's position (or, `byCentre`, its centre on the
// parent's centre) plus the offsets of slots a1 and a2 and, for the position form, its own
// rest offset.
void Place(Engine& e, int32_t object, int32_t a1, int32_t a2, bool byCentre) {
  double sx = GetVar(e, object, a1), sy = GetVar(e, object, a2);
  ObjectRecord* r = e.objects.At(object);
  const ObjectRecord* p = ParentOf(e, object);
  if (!r) return;
  if (!p) {
    SetRetVal(e, object, 0);
    return;
  }
  double x, y;
  if (byCentre) {
    x = sx + (double(p->Get(field::CentOffX)) - r->Get(field::CentOffX)) + p->Get(field::cXnpos);
    y = sy + (double(p->Get(field::CentOffY)) - r->Get(field::CentOffY)) + p->Get(field::cYnpos);
  } else {
    x = sx + p->Get(field::cXnpos) + r->Get(field::cInitX);
    y = sy + r->Get(field::cInitY) + p->Get(field::cYnpos);
  }
  SetF(*r, field::cXnpos, x);
  SetF(*r, field::cYnpos, y);
  SetRetVal(e, object, ActiveFlag(*p));
}

}  // namespace

void CmdPlaceByParent(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  Place(e, object, a1, a2, false);
}

void CmdPlaceByParentCentre(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  Place(e, object, a1, a2, true);
}

void CmdCopyParentState(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  ObjectRecord* r = e.objects.At(object);
  const ObjectRecord* p = ParentOf(e, object);
  if (r && p) r->SetState(p->State());
}

// Active while the parent is active and shows the frame this object follows, else stopped.
void CmdFollowParentState(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  ObjectRecord* r = e.objects.At(object);
  const ObjectRecord* p = ParentOf(e, object);
  if (!r || !p || r->Get(field::cParent) == 0) return;
  bool shows = p->State() == kStateActive && p->Get(field::cNowFrm) == r->Get(field::ParentFrame);
  r->SetState(shows ? kStateActive : kStateStopped);
}

// Keeps the running object on its rest offset from the parent's centre, turned clockwise by
// the parent's draw angle. The exact form (a4 not 0) keeps the fractional angle and radius;
// the stepped form rounds the direction to whole steps and the radius to hundredths.
void CmdFollowParentRotation(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                             int32_t a4) {
  double sx = GetVar(e, object, a1), sy = GetVar(e, object, a2);
  ObjectRecord* r = e.objects.At(object);
  const ObjectRecord* p = ParentOf(e, object);
  if (!r) return;
  if (!p) {
    SetRetVal(e, object, 0);
    return;
  }
  double dx = sx + r->Get(field::cInitX) + r->Get(field::CentOffX) - p->Get(field::CentOffX);
  double dy = sy + r->Get(field::cInitY) + r->Get(field::CentOffY) - p->Get(field::CentOffY);
  double radius = std::sqrt(dx * dx + dy * dy);
  const int32_t turn = p->Get(field::dAngle);
  SetF(*r, field::cXnpos,
       double(p->Get(field::CentOffX)) + p->Get(field::cXnpos) - r->Get(field::CentOffX));
  SetF(*r, field::cYnpos,
       double(p->Get(field::CentOffY)) + p->Get(field::cYnpos) - r->Get(field::CentOffY));
  if (a4 != 0) {
    double theta = std::atan2(dx, dy) - 2.0 * std::numbers::pi * turn / e.angles.AngleSteps;
    AddF(*r, field::cXnpos, radius * std::sin(theta));
    AddF(*r, field::cYnpos, radius * std::cos(theta));
  } else {
    uint32_t angle = uint32_t(AngleOf(e.angles, dx, dy)) + uint32_t(turn);  // wraps
    MoveAlongAngle(e, object, static_cast<int32_t>(angle), 0, TruncToInt(radius * 100), 0);
  }
  if (a3 != 0) r->Set(field::dAngle, turn);
  SetRetVal(e, object, ActiveFlag(*p));
}
