/*
 * Tests the live particles of a range of emitters against the active sprites of the running
 * object's group, by box or by circle, and applies a response to those touched. GroupRange does
 * the walk for both commands: it builds one box around the group, then goes through emitters,
 * particles and members. Each touch goes to Respond, which fires the chains before it kills, since
 * a chain starts from the particle's position and velocity. The number of touched particles ends
 * up in the running object's return value.
 */
#include <algorithm>

#include "objects/angles.h"
#include "objects/hit_box.h"
#include "particles/emission.h"
#include "particles/emitter.h"
#include "script/arguments.h"
#include "script/reference/reference_particle_hits.h"

namespace reference {

namespace {

using namespace field;

// ---- Hit tests ----

enum class Set { Full, Trail, NoBounce };
// The zoom shapes differ from the plain ones only when ExtentOf takes the extents from the
// emitter's sprite.
enum class Shape { Box, Circle, ZoomBox, ZoomCircle };

// The particle's extents about its position.
struct Extent {
  double xa = 0, xb = 0, ya = 0, yb = 0;  // box offsets
  double r = 0;                           // circle radius
};

// An m of 0 or more is the half side of a square and the radius. A negative m uses the hit extents
// of the emitter's sprite, if it has one numbered above 0. Without one, m -1 gives xa 1 and xb -1,
// so the particle must lie at least 1 pixel inside the box.
Extent ExtentOf(Engine& e, const ObjectRecord& em, int32_t m, Shape shape) {
  Extent x;
  x.xa = x.ya = -double(m);
  x.xb = x.yb = m;
  x.r = m;
  int32_t sn = em.Get(emSprite);
  const ObjectRecord* s = sn > 0 ? e.objects.At(sn) : nullptr;
  if (m >= 0 || !s) return x;
  // Scales the hit box about the middle of the drawn cell. With hw 16, hit edges 8 and 24 and z 2,
  // xa is 16 - 8 * 2 = 0 and xb is 0 + 16 * 2 = 32.
  if (shape == Shape::ZoomBox) {
    double z = ZoomFactor(*s);
    double hw = hit_box_detail::Half(s->Get(dDrawX1), s->Get(dDrawX2));
    double hh = hit_box_detail::Half(s->Get(dDrawY1), s->Get(dDrawY2));
    x.xa = hw - (hw - s->Get(cHitX1)) * z;
    x.xb = x.xa + (double(s->Get(cHitX2)) - s->Get(cHitX1)) * z;
    x.ya = hh - (hh - s->Get(cHitY1)) * z;
    x.yb = x.ya + (double(s->Get(cHitY2)) - s->Get(cHitY1)) * z;
  } else {
    double cx = s->Get(CentOffX), cy = s->Get(CentOffY);
    x.xa = s->Get(cHitX1) - cx;
    x.xb = s->Get(cHitX2) - cx;
    x.ya = s->Get(cHitY1) - cy;
    x.yb = s->Get(cHitY2) - cy;
  }
  // dZoom is a percentage: cHitRan 5 at 200 gives radius 10.
  x.r =
      shape == Shape::ZoomCircle ? s->Get(cHitRan) * double(s->Get(dZoom)) * 0.01 : s->Get(cHitRan);
  return x;
}

// Touching edges count: with a right edge at 10 and m 2, a particle at x = 12 meets the box and
// one at 13 does not.
bool BoxMeets(const HitBox& run, double x, double y, const Extent& ex) {
  return run.left <= x + ex.xb && run.top <= y + ex.yb && run.right >= x + ex.xa &&
         run.bottom >= y + ex.ya;
}

// Unlike the box test this is strict: radii summing to 7 do not meet at distance 7.
bool CircleMeets(const HitCircle& run, double x, double y, double r) {
  double dx = x - run.x, dy = y - run.y, s = r + run.radius;
  return s * s > dx * dx + dy * dy;
}

// A trail of 2 gives life -3. The 64-bit sum keeps the largest trail from overflowing.
void Kill(Particle& p, int32_t trail) { p.life = int32_t(-(int64_t(trail) + 1)); }

void Fire(Engine& e, const ObjectRecord& em, bool chainA, const Particle& p) {
  Particle c = p;
  if (chainA)
    FireChainFromVelocity(e, em.Get(emChainA), em.Get(emChainACount), em.Get(emChainAFlags), c.x,
                          c.y, c.vx, c.vy, c.speed);
  else
    FireChainFromVelocity(e, em.Get(emChainB), em.Get(emChainBCount), em.Get(emChainBFlags), c.x,
                          c.y, c.vx, c.vy, c.speed);
}

// Finds the side the particle came from by comparing its trail point with the box's previous
// place. Each side flips one velocity component, a corner flips both. A negative r changes
// nothing.
void BoxBounce(Engine& e, const ObjectRecord& run, Particle& p, const TrailPoint& t, double m,
               double r) {
  if (r < 0) return;
  HitBox prev = PreviousHitBox(run);
  int32_t b = 0;
  if (t.y + m < prev.top) b |= 1, p.vy = static_cast<float>(-r * p.vy);
  if (t.x - m > prev.right) b |= 2, p.vx = static_cast<float>(-r * p.vx);
  if (t.y - m > prev.bottom) b |= 4, p.vy = static_cast<float>(-r * p.vy);
  if (t.x + m < prev.left) b |= 8, p.vx = static_cast<float>(-r * p.vx);
  // k is the fraction of a turn for which 2 * k * steps - angle mirrors the heading. From above,
  // with 256 steps and heading 128: 384 - 128 = 256, masked to 0.
  double k = -1;
  switch (b) {
    case 1:
      k = 0.75;
      break;
    case 3:
      k = 0.875;
      break;
    case 4:
      k = 0.25;
      break;
    case 6:
      k = 0.125;
      break;
    case 8:
      k = 0.5;
      break;
    case 9:
      k = 0.625;
      break;
    case 12:
      k = 0.375;
      break;
    default:
      break;
  }
  const AngleState& a = e.angles;
  if (k >= 0)
    p.angle = static_cast<float>(TruncToInt(2 * k * a.AngleSteps - p.angle) & a.AngleMask);
  else if (b == 2)
    p.angle = static_cast<float>(TruncToInt(-double(p.angle)) & a.AngleMask);
  p.speed = static_cast<float>(r * p.speed);
}

// n points from the circle's centre to the particle, which is moved out to the contact distance
// along it. Velocity is then rebuilt from the new heading and speed.
void CircleBounce(Engine& e, const HitCircle& run, Particle& p, double pr, double r) {
  if (r < 0) return;
  const AngleState& a = e.angles;
  int32_t n = (AngleOf(a, run.x - p.x, run.y - p.y) + a.HalfTurnSteps) & a.AngleMask;
  double d = pr + run.radius;
  p.x = static_cast<float>(run.x + SinStep(a, n) * d);
  p.y = static_cast<float>(run.y + NegCosStep(a, n) * d);
  // A particle on the right (n 64 of 256) heading left (192) gets 192 - 192 + 64 = 64, straight
  // back.
  double mirrored = double((n - a.HalfTurnSteps) & a.AngleMask) - p.angle + n;
  p.angle = static_cast<float>(TruncToInt(mirrored) & a.AngleMask);
  p.speed = static_cast<float>(r * p.speed);
  int32_t h = TruncToInt(p.angle);
  p.vx = static_cast<float>(SinStep(a, h) * p.speed);
  p.vy = static_cast<float>(NegCosStep(a, h) * p.speed);
}

// The response `a4` of a response set to a touch of particle `slot`.
struct Bounce {
  enum Kind { None, Box, Circle } kind = None;
  double restitution = 0, m = 0;
  HitCircle circle;
  double particleRadius = 0;
};

// The set changes what a code means: 0 does nothing under NoBounce, and 5 does nothing under
// Trail. Unlisted codes are ignored.
void Respond(Engine& e, int32_t run, int32_t emitter, int32_t slot, Set set, int32_t a4,
             const Bounce& bounce) {
  EmitterRef em = EmitterAt(e, emitter);
  const ObjectRecord* ro = e.objects.At(run);
  if (!em || !ro || slot >= em.capacity) return;
  Particle& p = em.at(slot);
  bool chainA = false, chainB = false, kill = false, doBounce = false;
  switch (a4) {
    case 0:
      doBounce = set != Set::NoBounce;
      break;
    case 1:
      kill = true;
      break;
    case 2:
      chainA = set != Set::Trail;
      kill = true;
      break;
    case 3:
      chainB = true;
      doBounce = set != Set::NoBounce;
      break;
    case 4:
      chainB = kill = true;
      break;
    case 5:
      if (set == Set::Trail) return;
      chainA = chainB = kill = true;
      break;
    default:
      return;
  }
  const ObjectRecord& r = *em.rec;
  if (chainA) Fire(e, r, true, p);
  if (chainB) Fire(e, r, false, p);
  // Emissions never resize a pool; the particle is still where it was.
  if (kill) Kill(p, em.trail);
  if (doBounce && bounce.kind == Bounce::Box)
    BoxBounce(e, *ro, p, em.trailOf(slot)[0], bounce.m, bounce.restitution);
  if (doBounce && bounce.kind == Bounce::Circle)
    CircleBounce(e, bounce.circle, p, bounce.particleRadius, bounce.restitution);
}

// Only the object itself and its direct children belong: object 4 with cParent -2 is in group 2.
// The 64-bit sum cannot overflow.
bool IsMember(const ObjectRecord& o, int32_t i, int32_t group) {
  return o.Kind() == kKindSprite && o.State() == kStateActive &&
         (i == group || int64_t(i) + o.Get(cParent) == group);
}

void GroupRange(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t m, int32_t a4,
                bool circle) {
  ObjectData& od = e.objects;
  // The group box: the smallest box holding every member's current box.
  bool any = false;
  HitBox g{};
  for (int32_t i = 0; i < od.Count(); ++i) {
    const ObjectRecord& o = od.ObjectTable[size_t(i)];
    if (!IsMember(o, i, object)) continue;
    HitBox b = CurrentHitBox(o);
    // The first member replaces the zero box, which would otherwise stretch the group to the
    // origin.
    if (!any) g = b;
    g = {std::min(g.left, b.left), std::min(g.top, b.top), std::max(g.right, b.right),
         std::max(g.bottom, b.bottom)};
    any = true;
  }
  int64_t hits = 0;
  int64_t last = std::min<int64_t>(a2, int64_t(od.Count()) - 1);
  for (int64_t n = std::max<int32_t>(a1, 0); n <= last && any; ++n) {
    int32_t emitter = int32_t(n);
    EmitterRef em = EmitterAt(e, emitter);
    if (!em) continue;
    Shape shape = circle ? Shape::Circle : Shape::Box;
    Extent ex = ExtentOf(e, *em.rec, m, shape);
    for (int32_t k = 0; k < em.capacity; ++k) {
      // A copy, so a kill by one member does not hide the particle from the next: two touching
      // members fire a chain twice, yet count as one hit.
      Particle p = em.at(k);
      if (p.life <= 0) continue;
      // Skips particles clear of the whole group. Circles may reach beyond the hit boxes, so they
      // are not filtered.
      if (!circle && !BoxMeets(g, p.x, p.y, ex)) continue;
      bool touched = false;
      for (int32_t i = 0; i < od.Count(); ++i) {
        const ObjectRecord& o = od.ObjectTable[size_t(i)];
        if (!IsMember(o, i, object)) continue;
        bool hit = circle ? CircleMeets(CurrentHitCircle(o), p.x, p.y, ex.r)
                          : BoxMeets(CurrentHitBox(o), p.x, p.y, ex);
        if (!hit) continue;
        touched = true;
        Respond(e, object, emitter, k, Set::NoBounce, a4, Bounce{});
      }
      if (touched) ++hits;
    }
  }
  // Reached for an empty group or range too, which reports 0.
  SetRetVal(e, object, int32_t(std::min<int64_t>(hits, INT32_MAX)));
}

}  // namespace

// a1 to a2 is the inclusive emitter range, a3 the extent m and a4 the response code.
void CmdGroupParticleHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4) {
  GroupRange(e, object, a1, a2, a3, a4, false);
}
void CmdGroupParticleHitCircle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                               int32_t a4) {
  GroupRange(e, object, a1, a2, a3, a4, true);
}

}  // namespace reference
