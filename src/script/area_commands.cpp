// Switching the running object by where it is: inside a map layer's area or a view it is
// made active, outside it is killed or stopped; and keeping it inside a rectangle.
#include "engine.h"
#include "script/arguments.h"
#include "script/object_commands.h"
#include "script/object_targets.h"

namespace {

// A rectangle the running object's position is tested against (already widened by the
// object's size and the margin).
struct Bounds {
  double left, top, right, bottom;
};

// Side bits of a position outside the bounds: 1 above, 2 right, 4 below, 8 left. A position
// exactly on an edge is not inside, yet gets no bit for that edge.
int32_t SideBits(const Bounds& b, double x, double y) {
  int32_t bits = 0;
  if (b.top > y) bits |= 1;
  if (b.right < x) bits |= 2;
  if (y > b.bottom) bits |= 4;
  if (x < b.left) bits |= 8;
  return bits;
}
bool Inside(const Bounds& b, double x, double y) {
  return b.left < x && x < b.right && b.top < y && y < b.bottom;
}
// A side mask of 0 means every side.
int32_t SideMask(int32_t mask) { return mask == 0 ? 15 : mask; }

// The area of map layer `layer` around the running object R: the map's area in cells from
// the layer's position (and its clip origin when the layer clips), widened on the top and
// left by R's size and on every side by the margin. False when `layer` is no map layer or
// its map number names no map of the scene.
bool AreaBounds(Engine& e, const ObjectRecord& r, int32_t layer, int32_t margin, Bounds& out) {
  const ObjectRecord* a = e.objects.At(layer);
  if (!a || a->Kind() != kKindMapLayer) return false;
  int32_t map = a->Get(field::b(0));
  const auto& maps = e.scene.MapTable;
  if (map < 0 || size_t(map) >= maps.size()) return false;
  const MapRecord& m = maps[size_t(map)];
  bool clips = a->Get(field::dDwType) != 0;
  double cx = clips ? a->Get(field::dDrawX1) : 0;
  double cy = clips ? a->Get(field::dDrawY1) : 0;
  double ax = a->Get(field::cXnpos), ay = a->Get(field::cYnpos);
  double c = m.CellSize;
  out.left = cx + ax - r.Get(field::dSXsiz) - margin;
  out.right = cx + ax + c * m.AreaWidth + margin;
  out.top = cy + ay - r.Get(field::dSYsiz) - margin;
  out.bottom = cy + ay + c * m.AreaHeight + margin;
  return true;
}

// The draw rectangle of an object that clips, else the scene's screen rectangle.
void ViewRect(Engine& e, const ObjectRecord& v, double& x1, double& y1, double& x2, double& y2) {
  if (v.Get(field::dDwType) != 0) {
    x1 = v.Get(field::dDrawX1);
    y1 = v.Get(field::dDrawY1);
    x2 = v.Get(field::dDrawX2);
    y2 = v.Get(field::dDrawY2);
  } else {
    const ScreenSettings& s = e.objects.Screen;
    x1 = s.Left;
    y1 = s.Top;
    x2 = s.Right;
    y2 = s.Bottom;
  }
}

// The view of object `view` (any kind; 0 is object 0) around R, as the area above.
bool ViewBounds(Engine& e, const ObjectRecord& r, int32_t view, int32_t margin, Bounds& out) {
  const ObjectRecord* v = e.objects.At(view);
  if (!v) return false;
  double x1, y1, x2, y2;
  ViewRect(e, *v, x1, y1, x2, y2);
  double vx = v->Get(field::cXnpos), vy = v->Get(field::cYnpos);
  out.left = x1 + vx - r.Get(field::dSXsiz) - margin;
  out.right = x2 + vx + margin;
  out.top = y1 + vy - r.Get(field::dSYsiz) - margin;
  out.bottom = y2 + vy + margin;
  return true;
}

using BoundsOf = bool (*)(Engine&, const ObjectRecord&, int32_t, int32_t, Bounds&);

// Inside: active again, whatever the state, and cRetVal 1. Outside, an active object on a
// masked side is killed (action 1), stopped (2) or stopped and reset (3); cRetVal 0.
void Activate(Engine& e, int32_t object, int32_t target, int32_t margin, int32_t action,
              int32_t mask, BoundsOf bounds) {
  ObjectRecord* r = e.objects.At(object);
  Bounds b;
  if (!r || !bounds(e, *r, target, margin, b)) return;
  double x = r->Get(field::cXnpos), y = r->Get(field::cYnpos);
  if (Inside(b, x, y)) {
    r->SetState(kStateActive);
    r->Set(field::cRetVal, 1);
    return;
  }
  if (r->State() == kStateActive && action > 0 && (SideBits(b, x, y) & SideMask(mask)) != 0) {
    if (action == 1) {
      r->SetState(kStateKilled);
    } else if (action == 2) {
      r->SetState(kStateStopped);
    } else if (action == 3) {
      r->SetState(kStateStopped);
      ResetObject(e.objects, object);
    }
  }
  if ((r = e.objects.At(object))) r->Set(field::cRetVal, 0);
}

// Stopped (and reset when asked) on leaving by a masked side, whatever the state; cRetVal
// says whether it left.
void LeaveStop(Engine& e, int32_t object, int32_t target, int32_t reset, int32_t margin,
               int32_t mask, BoundsOf bounds) {
  ObjectRecord* r = e.objects.At(object);
  Bounds b;
  if (!r || !bounds(e, *r, target, margin, b)) return;
  r->Set(field::cRetVal, 0);
  if ((SideBits(b, r->Get(field::cXnpos), r->Get(field::cYnpos)) & SideMask(mask)) == 0) return;
  r->SetState(kStateStopped);
  if (reset != 0) ResetObject(e.objects, object);
  r->Set(field::cRetVal, 1);
}

}  // namespace

void CmdAreaActivate(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Activate(e, object, a1, a2, a3, a4, AreaBounds);
}

void CmdViewActivate(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Activate(e, object, a1, a2, a3, a4, ViewBounds);
}

void CmdAreaLeaveStop(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  LeaveStop(e, object, a1, a2, a3, a4, AreaBounds);
}

void CmdViewLeaveStop(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  LeaveStop(e, object, a1, a2, a3, a4, ViewBounds);
}

void CmdAreaLeaveKill(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* r = e.objects.At(object);
  Bounds b;
  if (!r || !AreaBounds(e, *r, a1, a2, b)) return;
  if ((SideBits(b, r->Get(field::cXnpos), r->Get(field::cYnpos)) & SideMask(a3)) != 0)
    r->SetState(kStateKilled);
}

void CmdClampToArea(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* r = e.objects.At(object);
  // The rectangle moves with object a1; with a1 = 0 that is object 0 and the screen.
  const ObjectRecord* a = e.objects.At(a1);
  if (!r || !a) return;
  if (a1 != 0 && a->Get(field::cScrCnt) == 0) return;
  double x1, y1, x2, y2;
  if (a1 != 0) {
    ViewRect(e, *a, x1, y1, x2, y2);
  } else {
    const ScreenSettings& s = e.objects.Screen;
    x1 = s.Left, y1 = s.Top, x2 = s.Right, y2 = s.Bottom;
  }
  double px = a->Get(field::cXnpos), py = a->Get(field::cYnpos);
  double left = x1 - a2 + px, top = y1 - a3 + py;
  double right = x2 + a2 + px, bottom = y2 + a3 + py;
  double w = r->Get(field::dSXsiz), h = r->Get(field::dSYsiz);
  double x = r->Get(field::cXnpos), y = r->Get(field::cYnpos);
  // Each limit sees the position the one before it left, as the stored float.
  auto moveX = [&](double to) {
    x = NarrowToFloat(to);
    r->Set(field::cXnpos, float(x));
    r->Set(field::cXadd, 0.0f);
  };
  auto moveY = [&](double to) {
    y = NarrowToFloat(to);
    r->Set(field::cYnpos, float(y));
    r->Set(field::cYadd, 0.0f);
  };
  if (left > x) moveX(left);
  if (top > y) moveY(top);
  if (x + w > right) moveX(right - w);
  if (y + h > bottom) moveY(bottom - h);
}
