#pragma once
#include <cstdint>

#include "objects/hit_side.h"
#include "objects/object_record.h"

// The hit shapes of an object: its box (offsets `cHitX1`..`cHitY2` from the position), its
// circle (radius `cHitRan` about the centre offset), and both scaled by the draw zoom about
// the middle of the current frame rectangle.

namespace hit_box_detail {
// An edge: a position plus a whole offset, kept as the 32-bit float it is stored as.
inline double Edge(float position, int32_t offset) {
  return static_cast<float>(double(position) + offset);
}
inline HitBox BoxAt(const ObjectRecord& o, float x, float y) {
  return {Edge(x, o.Get(field::cHitX1)), Edge(y, o.Get(field::cHitY1)),
          Edge(x, o.Get(field::cHitX2)), Edge(y, o.Get(field::cHitY2))};
}
// Half of a frame rectangle's side, as a real number.
inline double Half(int32_t from, int32_t to) { return (double(to) - double(from)) / 2; }
}  // namespace hit_box_detail

// The box at the current position.
inline HitBox CurrentHitBox(const ObjectRecord& o) {
  return hit_box_detail::BoxAt(o, o.Get(field::cXnpos), o.Get(field::cYnpos));
}
// The box at the position the object had at the start of the frame.
inline HitBox PreviousHitBox(const ObjectRecord& o) {
  return hit_box_detail::BoxAt(o, o.Get(field::cXpos), o.Get(field::cYpos));
}

// The draw zoom as a factor (`dZoom` is in percent).
inline double ZoomFactor(const ObjectRecord& o) { return double(o.Get(field::dZoom)) * 0.01; }

// The current box scaled by the zoom about the middle of the frame rectangle.
inline HitBox ZoomedHitBox(const ObjectRecord& o) {
  using namespace hit_box_detail;
  double z = ZoomFactor(o);
  double hw = Half(o.Get(field::dDrawX1), o.Get(field::dDrawX2));
  double hh = Half(o.Get(field::dDrawY1), o.Get(field::dDrawY2));
  double x1 = o.Get(field::cHitX1), y1 = o.Get(field::cHitY1);
  HitBox b;
  b.left = double(o.Get(field::cXnpos)) + hw - (hw - x1) * z;
  b.right = b.left + (double(o.Get(field::cHitX2)) - x1) * z;
  b.top = double(o.Get(field::cYnpos)) + hh - (hh - y1) * z;
  b.bottom = b.top + (double(o.Get(field::cHitY2)) - y1) * z;
  return b;
}

// A hit circle: centre and radius.
struct HitCircle {
  double x = 0, y = 0, radius = 0;
};

// The circle about the current centre (centre offset plus position).
inline HitCircle CurrentHitCircle(const ObjectRecord& o) {
  return {double(o.Get(field::CentOffX)) + o.Get(field::cXnpos),
          double(o.Get(field::CentOffY)) + o.Get(field::cYnpos), double(o.Get(field::cHitRan))};
}

// The circle scaled by the zoom: the radius, and the centre offset about the middle of the
// frame rectangle.
inline HitCircle ZoomedHitCircle(const ObjectRecord& o) {
  using namespace hit_box_detail;
  double z = ZoomFactor(o);
  double hw = Half(o.Get(field::dDrawX1), o.Get(field::dDrawX2));
  double hh = Half(o.Get(field::dDrawY1), o.Get(field::dDrawY2));
  return {double(o.Get(field::cXnpos)) + hw - (hw - o.Get(field::CentOffX)) * z,
          double(o.Get(field::cYnpos)) + hh - (hh - o.Get(field::CentOffY)) * z,
          double(o.Get(field::cHitRan)) * z};
}

// The squared distance between two centres.
inline double SquaredDistance(const HitCircle& a, const HitCircle& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

// True when the circles overlap: the centres are closer than the sum of the radii. Touching
// circles do not.
inline bool CirclesOverlap(const HitCircle& a, const HitCircle& b) {
  double r = a.radius + b.radius;
  return r * r > SquaredDistance(a, b);
}
