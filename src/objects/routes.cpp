#include "objects/routes.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"
#include "engine.h"
#include "objects/motion_seams.h"

namespace {

bool ValidPoint(int32_t k) { return k >= 0 && k < int32_t(field::kPathPoints); }

// Where a point of the route lies for this follower.
struct Target {
  float x, y;
};
Target PointTarget(const ObjectRecord& o, const PathPoint& p) {
  int64_t x = int64_t(p.dx) + o.Get(field::cInitX) + o.Get(field::PtBaseX);
  int64_t y = int64_t(p.dy) + o.Get(field::cInitY) + o.Get(field::PtBaseY);
  return {static_cast<float>(x), static_cast<float>(y)};
}

// The speed change of an accelerate or decelerate point, towards its argument as the cap.
void ApplySpeedChange(ObjectRecord& o, const ObjectRecord& route, const PathPoint& p) {
  double speed = o.Get(field::cPtNSpd);
  double cap = p.arg * 0.01;
  if (p.op == kPathAccelerate)
    speed = std::min(speed + route.Get(field::PathAccel), cap);
  else if (p.op == kPathDecelerate)
    speed = std::max(speed - route.Get(field::PathDecel), cap);
  else
    return;
  o.Set(field::cPtNSpd, static_cast<float>(speed));
}

// Runs the operation of point `p`, which the follower has just reached. True when following
// goes on in the same step (a re-base).
bool RunPointOp(Engine& e, int32_t index, ObjectRecord& o, const ObjectRecord& route,
                const PathPoint& p) {
  switch (p.op) {
    case kPathEnd:
      o.Set(field::cPtNPoi, int16_t(-1));
      return false;
    case kPathAccelerate:
    case kPathDecelerate:
      ApplySpeedChange(o, route, p);
      return false;
    case kPathSetSpeed:
      o.Set(field::cPtNSpd, static_cast<float>(p.arg * 0.01));
      return false;
    case kPathWait:
      o.Set(field::cPtWait, p.arg);
      return false;
    case kPathJump: {
      if (!ValidPoint(p.arg)) return false;
      o.Set(field::cPtNPoi, p.arg);
      Target t = PointTarget(o, route.Point(p.arg));
      o.Set(field::cXnpos, t.x);
      o.Set(field::cYnpos, t.y);
      return false;
    }
    case kPathRebase: {
      if (!ValidPoint(p.arg)) return false;
      PathPoint a = route.Point(p.arg);
      o.Set(field::cPtNPoi, p.arg);
      // The base fields are 16-bit: the sums wrap as they always have.
      int64_t bx = int64_t(TruncToInt(o.Get(field::cXnpos))) - a.dx - o.Get(field::cInitX);
      int64_t by = int64_t(TruncToInt(o.Get(field::cYnpos))) - a.dy - o.Get(field::cInitY);
      o.Set(field::PtBaseX, static_cast<int16_t>(bx));
      o.Set(field::PtBaseY, static_cast<int16_t>(by));
      return true;
    }
    case kPathHalt:
      o.Set(field::cPtNSpd, 0.0f);
      return false;
    case kPathKill:
      RunHandedDown(e.objects.HandedDown.KillObject, e, index, p.arg, 1, 0, 0);
      return false;
    case kPathStop:
      RunHandedDown(e.objects.HandedDown.StopObject, e, index, p.arg, 1, 0, 0);
      return false;
    case kPathStart:
      RunHandedDown(e.objects.HandedDown.StartObject, e, index, p.arg, 1, 0, 0);
      return false;
    case kPathEmit: {
      ObjectRecord* em = e.objects.At(p.arg);
      if (!em || (em->Kind() != kKindEmitter && em->Kind() != kKindPausedEmitter)) return false;
      double x = double(o.Get(field::cXnpos)) + o.Get(field::CentOffX);
      double y = double(o.Get(field::CentOffY)) + o.Get(field::cYnpos);
      em->Set(field::emOriginX, TruncToInt(x));
      em->Set(field::emOriginY, TruncToInt(y));
      HandedDownEmit(e, p.arg);
      return false;
    }
    default:  // waypoints and unknown operations
      return false;
  }
}

}  // namespace

void FollowRoute(Engine& e, int32_t index) {
  ObjectRecord* o = e.objects.At(index);
  if (!o) return;
  int32_t routeIndex = o->Get(field::cPthEvt);
  if (routeIndex < 1) return;
  const ObjectRecord* routePtr = e.objects.At(routeIndex);
  if (!routePtr) return;

  int32_t wait = std::max(int32_t(o->Get(field::cPtWait)) - 1, 0);
  o->Set(field::cPtWait, static_cast<int16_t>(wait));
  if (wait != 0) return;

  // A point operation may restart the route object itself, which rewrites fields that
  // overlap its points; the step reads the points as they were when it began.
  const ObjectRecord route = *routePtr;

  float dx = 0, dy = 0, q = 0;
  for (int32_t rebases = 0;; ++rebases) {
    int32_t current = o->Get(field::cPtNPoi);
    // After point 119 comes point 0; a current point a script set outside the route
    // starts it over as well.
    int32_t h = current >= -1 && current < int32_t(field::kPathPoints) - 1 ? current + 1 : 0;
    PathPoint p = route.Point(h);
    Target t = PointTarget(*o, p);
    dx = t.x - o->Get(field::cXnpos);
    dy = t.y - o->Get(field::cYnpos);
    q = dx * dx + dy * dy;
    float speed = o->Get(field::cPtNSpd);
    if (!(speed * speed > q)) break;

    o->Set(field::cPtNPoi, static_cast<int16_t>(h));
    o->Set(field::cXnpos, t.x);
    o->Set(field::cYnpos, t.y);
    if (!RunPointOp(e, index, *o, route, p)) return;
    if (rebases + 1 >= kMaxRebasesPerStep) return;
  }

  // Between points: an accelerate or decelerate point keeps changing the speed every step
  // until the next point is reached.
  int32_t current = o->Get(field::cPtNPoi);
  if (ValidPoint(current)) ApplySpeedChange(*o, route, route.Point(current));
  if (q == 0) return;
  float len = std::sqrt(q);
  float speed = o->Get(field::cPtNSpd);
  o->Set(field::cXnpos, o->Get(field::cXnpos) + dx / len * speed);
  o->Set(field::cYnpos, o->Get(field::cYnpos) + dy / len * speed);
}

void CmdRouteStep(Engine& e, int32_t object, int32_t, int32_t, int32_t, int32_t) {
  FollowRoute(e, object);
}
