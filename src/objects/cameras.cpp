#include "objects/cameras.h"

#include <algorithm>

#include "common/numeric.h"
#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/blits.h"
#include "objects/draw_frame.h"
#include "objects/draw_table.h"
#include "objects/object_tables.h"
#include "objects/screen_clip.h"

namespace {

// 1 point, 2 linear, as the 3D layer's filter calls take them.
int32_t Filter(int32_t linear) { return linear != 0 ? 2 : 1; }

// What a camera passes on to every sprite it draws.
struct View {
  int32_t layer = 0;
  double x = 0, y = 0;             // the scroll position
  int32_t floorX = 0, floorY = 0;  // the scroll position floored, for the unzoomed types
  float zoom = 1;                  // dZoom x 0.01
  bool zoomsPosition = false;      // dFallSp: the sprite's own zoom also moves its position
  int32_t centreX = 0, centreY = 0;
  bool pointMagnification = true;
};

View ViewOf(const ObjectRecord& c) {
  View v;
  v.layer = c.Get(field::dLayer);
  v.x = c.Get(field::cXnpos);
  v.y = c.Get(field::cYnpos);
  v.floorX = DrawPixel(v.x);
  v.floorY = DrawPixel(v.y);
  v.zoom = static_cast<float>(c.Get(field::dZoom) * 0.01);
  v.zoomsPosition = c.Get(field::dFallSp) != 0;
  v.centreX = c.Get(field::CentOffX);
  v.centreY = c.Get(field::CentOffY);
  v.pointMagnification = c.Get(field::dTilYSp) == 0;
  return v;
}

// Places sprite `index` for the camera's view and runs its draw routine.
void DrawThrough(Engine& e, const View& v, int32_t index) {
  ObjectRecord* o = e.objects.At(index);
  if (!o) return;
  int32_t type = o->Get(field::dDrawFn);
  if (!IsZoomedDrawType(type)) {
    o->Set(field::dXdwpos,
           LoweredDrawPosition(static_cast<float>(o->Get(field::cXnpos) - double(v.floorX))));
    o->Set(field::dYdwpos,
           LoweredDrawPosition(static_cast<float>(o->Get(field::cYnpos) - double(v.floorY))));
    CallDrawRoutine(e, index);
    return;
  }
  float own = o->Get(field::dZoom);
  double g = v.zoomsPosition ? double(v.zoom) * own * 0.01 : double(v.zoom);
  int32_t ox = o->Get(field::CentOffX), oy = o->Get(field::CentOffY);
  auto place = [&](double sprite, int32_t spriteCentre, double camera, int32_t cameraCentre) {
    double p =
        cameraCentre + g * ((sprite + spriteCentre) - (camera + cameraCentre)) - spriteCentre;
    if (g == 1 && v.pointMagnification && p < 0) p -= 0.999;
    return static_cast<float>(p);
  };
  o->Set(field::dXdwpos, place(o->Get(field::cXnpos), ox, v.x, v.centreX));
  o->Set(field::dYdwpos, place(o->Get(field::cYnpos), oy, v.y, v.centreY));
  o->Set(field::dZoom, static_cast<float>(double(v.zoom) * own));
  CallDrawRoutine(e, index);
  o->Set(field::dZoom, own);
}

// The camera range of the event data, kept inside the live objects.
void CameraRange(const ObjectData& od, int32_t& first, int32_t& end) {
  int64_t n = od.Count();
  int64_t f = std::clamp<int64_t>(od.Counts.CameraFirst, 0, n);
  first = static_cast<int32_t>(f);
  end = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{od.Counts.CameraFirst} + od.Counts.CameraCount, f, n));
}

bool Shows(const ObjectRecord& o, int32_t layer) {
  return o.Kind() == kKindSprite && o.State() == kStateActive && o.Get(field::dLayer) == layer;
}

enum class Order { Index, Depth, Bottom };

// The sort key of a sorted camera: depth, or the bottom edge of the hit box.
double KeyOf(const ObjectRecord& o, Order order) {
  if (order == Order::Depth) return o.Get(field::cZnpos);
  return double(TruncToInt(o.Get(field::cYnpos))) + o.Get(field::cHitY2);
}

// Collects the sprites of the layer into a chain through their SortNext words, kept in
// ascending key order with equal keys in index order, then draws it from the head, clearing
// each link as it goes. Object 0 cannot be chained: 0 ends the chain. A sprite goes in front
// of the first member whose key is greater than its own, so a NaN key (greater than nothing,
// and nothing greater than it) is passed over by every later sprite and stays where it went.
void DrawSorted(Engine& e, const View& v, Order order) {
  ObjectData& od = e.objects;
  int32_t first = 0, end = 0;
  CameraRange(od, first, end);
  int32_t head = 0, count = 0;
  for (int32_t i = std::max(first, 1); i < end; ++i) {
    ObjectRecord& o = od.ObjectTable[size_t(i)];
    if (!Shows(o, v.layer)) continue;
    // A link stored in a file would break the chain: every member starts unlinked.
    o.Set(field::SortNext, 0);
    double key = KeyOf(o, order);
    int32_t prev = 0, at = head;
    while (at != 0 && !(KeyOf(od.ObjectTable[size_t(at)], order) > key)) {
      prev = at;
      at = od.ObjectTable[size_t(at)].Get(field::SortNext);
    }
    o.Set(field::SortNext, at);
    if (prev == 0)
      head = i;
    else
      od.ObjectTable[size_t(prev)].Set(field::SortNext, i);
    ++count;
  }
  // Walked no further than the chain was built, so no record can send it round for ever.
  for (int32_t at = head; at != 0 && count-- > 0;) {
    ObjectRecord* o = od.At(at);
    if (!o) break;
    DrawThrough(e, v, at);
    o = od.At(at);
    if (!o) break;
    int32_t next = o->Get(field::SortNext);
    o->Set(field::SortNext, 0);
    at = next > 0 && next < od.Count() ? next : 0;
  }
}

void DrawInIndexOrder(Engine& e, const View& v) {
  ObjectData& od = e.objects;
  int32_t first = 0, end = 0;
  CameraRange(od, first, end);
  for (int32_t i = first; i < end && i < od.Count(); ++i)
    if (Shows(od.ObjectTable[size_t(i)], v.layer)) DrawThrough(e, v, i);
}

void CameraTurn(Engine& e, int32_t index, Order order) {
  RunMotionRoutine(e, index);
  const ObjectRecord* c = e.objects.At(index);
  if (!c || c->State() != kStateActive || e.objects.FrameSkipFlag != 0) return;
  if (c->Get(field::dDwType) != 0)
    SetScreenClip(e, c->Get(field::dDrawX1), c->Get(field::dDrawY1), c->Get(field::dDrawX2),
                  c->Get(field::dDrawY2));
  if (e.script.s3DFlg)
    mo4D::SetTextureFilter(e, Filter(c->Get(field::dTilXSp)), Filter(c->Get(field::dTilYSp)));
  View v = ViewOf(*c);
  if (order == Order::Index)
    DrawInIndexOrder(e, v);
  else
    DrawSorted(e, v, order);
  RestoreScreenClip(e);
}

}  // namespace

bool IsZoomedDrawType(int32_t t) {
  return t == 35 || t == 36 || t == 41 || t == 42 || t == 43 || t == 48;
}

void CameraRoutine(Engine& e, int32_t index) { CameraTurn(e, index, Order::Index); }
void CameraRoutineZSorted(Engine& e, int32_t index) { CameraTurn(e, index, Order::Depth); }
void CameraRoutineYSorted(Engine& e, int32_t index) { CameraTurn(e, index, Order::Bottom); }
