/*
 * Fires emitters for scripts and tests their particles against the running object. An emission
 * command first writes the origin, the count and, in some forms, the motion fields into the
 * emitter's record, then emits once and reports how far `emLive` grew. A hit test works out the
 * particle extents once per emitter, walks the pool and passes each particle whose position
 * touches to `Respond`, which chooses chains, kill or bounce from a4 within what the `Set` value
 * allows. Results go out through `cRetVal`, and changed particles stay in the pool for later
 * tests.
 */
#include "script/particle_commands.h"

#include <algorithm>

#include "objects/angles.h"
#include "objects/hit_box.h"
#include "particles/emission.h"
#include "particles/emitter.h"
#include "script/arguments.h"
#include "script/hit_group.h"
#include "script/hit_targets.h"

namespace {

using namespace field;

// Slot `slot` of the running object; a number past the variable range reads 0.
double Slot(Engine& e, int32_t object, int64_t slot) {
  // The number arrives in 64 bits, so a3 + 1 with a3 at INT32_MAX ends here instead of
  // overflowing.
  if (slot < INT32_MIN || slot > INT32_MAX) return 0;
  return GetVar(e, object, int32_t(slot));
}
int32_t SlotI(Engine& e, int32_t object, int64_t slot) { return TruncToInt(Slot(e, object, slot)); }

// One emission with the fields just written; `cRetVal` the particles it spawned.
void EmitCounted(Engine& e, int32_t object, int32_t emitter) {
  // Callers have already checked the emitter number, so this lookup goes untested; the one after
  // the emission is tested.
  ObjectRecord* r = e.objects.At(emitter);
  int64_t before = r->Get(emLive);
  EmitParticles(e, emitter);
  if ((r = e.objects.At(emitter))) SetRetVal(e, object, int32_t(int64_t(r->Get(emLive)) - before));
}

// A zero a3 puts the origin at 0, 0; otherwise a3 = 12 takes X from slot 12 and Y from slot 13.
void PlaceFromPair(Engine& e, int32_t object, ObjectRecord& r, int32_t a3) {
  r.Set(emOriginX, a3 != 0 ? SlotI(e, object, a3) : 0);
  r.Set(emOriginY, a3 != 0 ? SlotI(e, object, int64_t(a3) + 1) : 0);
}

// ---- Hit tests ----

enum class Set { Full, Trail, NoBounce };
enum class Shape { Box, Circle, ZoomBox, ZoomCircle };

// The particle's extents about its position.
struct Extent {
  double xa = 0, xb = 0, ya = 0, yb = 0;  // box offsets
  double r = 0;                           // circle radius
};

// An m of 0 or more gives a square of m each way and a radius of m. A negative m takes the hit
// shape of the emitter's sprite instead, if it has one.
Extent ExtentOf(Engine& e, const ObjectRecord& em, int32_t m, Shape shape) {
  Extent x;
  x.xa = x.ya = -double(m);
  x.xb = x.yb = m;
  x.r = m;
  int32_t sn = em.Get(emSprite);
  const ObjectRecord* s = sn > 0 ? e.objects.At(sn) : nullptr;
  if (m >= 0 || !s) return x;
  if (shape == Shape::ZoomBox) {
    double z = ZoomFactor(*s);
    double hw = hit_box_detail::Half(s->Get(dDrawX1), s->Get(dDrawX2));
    double hh = hit_box_detail::Half(s->Get(dDrawY1), s->Get(dDrawY2));
    // The scaling keeps hw fixed: with hw 16, hit box 10 to 30 and z 2, xa is 16 - 6 * 2 = 4 and
    // xb is 4 + 20 * 2 = 44.
    x.xa = hw - (hw - s->Get(cHitX1)) * z;
    x.xb = x.xa + (double(s->Get(cHitX2)) - s->Get(cHitX1)) * z;
    x.ya = hh - (hh - s->Get(cHitY1)) * z;
    x.yb = x.ya + (double(s->Get(cHitY2)) - s->Get(cHitY1)) * z;
  } else {
    // The hit box is stored from the cell's corner, so the centre offset is taken off: 10 to 30
    // with a centre at 16 becomes -6 to 14.
    double cx = s->Get(CentOffX), cy = s->Get(CentOffY);
    x.xa = s->Get(cHitX1) - cx;
    x.xb = s->Get(cHitX2) - cx;
    x.ya = s->Get(cHitY1) - cy;
    x.yb = s->Get(cHitY2) - cy;
  }
  x.r =
      shape == Shape::ZoomCircle ? s->Get(cHitRan) * double(s->Get(dZoom)) * 0.01 : s->Get(cHitRan);
  return x;
}

// Edges that only just meet count as a touch.
bool BoxMeets(const HitBox& run, double x, double y, const Extent& ex) {
  return run.left <= x + ex.xb && run.top <= y + ex.yb && run.right >= x + ex.xa &&
         run.bottom >= y + ex.ya;
}

// Compares squares to spare the root. Unlike the box test it is strict: radii 3 and 2 at distance
// 5 give 25 > 25, no touch.
bool CircleMeets(const HitCircle& run, double x, double y, double r) {
  double dx = x - run.x, dy = y - run.y, s = r + run.radius;
  return s * s > dx * dx + dy * dy;
}

// A trail of 4 gives life -5. The negative life takes the particle out of the position tests,
// while its trail points can still be tested. The 64-bit sum keeps the largest trail from
// overflowing.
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

// Finds the side the particle came from by comparing its trail point with the running object's
// previous box: bit 1 above, 2 right, 4 below, 8 left, two bits at a corner. Each side found
// reverses its velocity component and scales it by r, so vy 5 with r 0.8 becomes -4. A negative r
// means no bounce.
void BoxBounce(Engine& e, const ObjectRecord& run, Particle& p, const TrailPoint& t, double m,
               double r) {
  if (r < 0) return;
  HitBox prev = PreviousHitBox(run);
  int32_t b = 0;
  if (t.y + m < prev.top) b |= 1, p.vy = static_cast<float>(-r * p.vy);
  if (t.x - m > prev.right) b |= 2, p.vx = static_cast<float>(-r * p.vx);
  if (t.y - m > prev.bottom) b |= 4, p.vy = static_cast<float>(-r * p.vy);
  if (t.x + m < prev.left) b |= 8, p.vx = static_cast<float>(-r * p.vx);
  // k is the turn fraction of the mirror line, and -1 means none. The new heading is 2k turns less
  // the old one: with 1024 steps, a particle from above heading 384 (down and right) gets 1536 -
  // 384 = 1152, which the mask wraps to 128 (up and right).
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
  // Speed is scaled even when no side was found and the heading stays as it was.
  p.speed = static_cast<float>(r * p.speed);
}

void CircleBounce(Engine& e, const HitCircle& run, Particle& p, double pr, double r) {
  if (r < 0) return;
  const AngleState& a = e.angles;
  // n is the direction from the running circle's centre out to the particle; the particle is then
  // set at the sum of the radii along it, where the strict circle test no longer sees a clear
  // overlap.
  int32_t n = (AngleOf(a, run.x - p.x, run.y - p.y) + a.HalfTurnSteps) & a.AngleMask;
  double d = pr + run.radius;
  p.x = static_cast<float>(run.x + SinStep(a, n) * d);
  p.y = static_cast<float>(run.y + NegCosStep(a, n) * d);
  // Mirrors the heading about n. With 1024 steps and the particle straight above (n = 0), heading
  // 600 gives 512 - 600 + 0 = -88, wrapped to 936.
  double mirrored = double((n - a.HalfTurnSteps) & a.AngleMask) - p.angle + n;
  p.angle = static_cast<float>(TruncToInt(mirrored) & a.AngleMask);
  p.speed = static_cast<float>(r * p.speed);
  // Velocity is rebuilt from the new heading and the scaled speed, so the three agree.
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

// Maps a4 to its effects: 0 bounce, 1 kill, 2 chain A and kill, 3 chain B and bounce, 4 chain B
// and kill, 5 both chains and kill. Another value does nothing, though the caller has already
// counted the touch. The trail set drops chain A from 2 and ignores 5.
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
  // Chains fire before the kill or bounce, so they start from the position, velocity and speed the
  // particle had at the touch.
  if (chainA) Fire(e, r, true, p);
  if (chainB) Fire(e, r, false, p);
  // Emissions never resize a pool; the particle is still where it was.
  if (kill) Kill(p, em.trail);
  if (doBounce && bounce.kind == Bounce::Box)
    BoxBounce(e, *ro, p, em.trailOf(slot)[0], bounce.m, bounce.restitution);
  if (doBounce && bounce.kind == Bounce::Circle)
    CircleBounce(e, bounce.circle, p, bounce.particleRadius, bounce.restitution);
}

// One emitter's alive particles tested against the running object's shape.
int32_t TestEmitter(Engine& e, int32_t run, int32_t emitter, int32_t m, Shape shape, Set set,
                    int32_t a4, double restitution) {
  EmitterRef em = EmitterAt(e, emitter);
  const ObjectRecord* ro = e.objects.At(run);
  if (!em || !ro) return 0;
  Extent ex = ExtentOf(e, *em.rec, m, shape);
  HitBox box = shape == Shape::ZoomBox ? ZoomedHitBox(*ro) : CurrentHitBox(*ro);
  HitCircle circle = shape == Shape::ZoomCircle ? ZoomedHitCircle(*ro) : CurrentHitCircle(*ro);
  Bounce bounce;
  bounce.restitution = restitution;
  bounce.m = m;
  bounce.circle = circle;
  bounce.particleRadius = ex.r;
  // With the no-bounce set the kind stays None, so response 0 merely counts.
  if (set == Set::Full || set == Set::Trail)
    bounce.kind = shape == Shape::Circle ? Bounce::Circle : Bounce::Box;
  int32_t hits = 0;
  for (int32_t k = 0; k < em.capacity; ++k) {
    const Particle& p = em.at(k);
    if (p.life <= 0) continue;
    bool hit = shape == Shape::Box || shape == Shape::ZoomBox ? BoxMeets(box, p.x, p.y, ex)
                                                              : CircleMeets(circle, p.x, p.y, ex.r);
    if (!hit) continue;
    ++hits;
    Respond(e, run, emitter, k, set, a4, bounce);
  }
  return hits;
}

void Range(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t m, int32_t a4, Shape shape) {
  int64_t hits = 0;
  const HitRange span = ClampHitRange(e, a1, a2);
  // An object in the range that is no emitter adds 0. The sum is kept in 64 bits and capped when
  // reported.
  for (int32_t n = span.first; n <= span.last; ++n)
    hits += TestEmitter(e, object, n, m, shape, Set::NoBounce, a4, 0);
  SetRetVal(e, object, int32_t(std::min<int64_t>(hits, INT32_MAX)));
}

// Every alive particle of the range's emitters against each member of the running object's
// group, the members and their shapes found once; op 253 first against the group's box.
void GroupRange(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t m, int32_t a4,
                bool circle) {
  const HitGroup g(e, object);
  int64_t hits = 0;
  const HitRange span = ClampHitRange(e, a1, a2);
  for (int32_t emitter = span.first; emitter <= span.last && !g.empty(); ++emitter) {
    EmitterRef em = EmitterAt(e, emitter);
    if (!em) continue;
    Extent ex = ExtentOf(e, *em.rec, m, circle ? Shape::Circle : Shape::Box);
    for (int32_t k = 0; k < em.capacity; ++k) {
      // The position tested is the one the particle had before any response to it.
      const Particle& live = em.at(k);
      if (live.life <= 0) continue;
      const float x = live.x, y = live.y;
      // The group's box rejects a particle early, before the loop over the members; the circle
      // form goes straight to the members.
      if (!circle && !BoxMeets(g.box(), x, y, ex)) continue;
      bool touched = false;
      for (size_t i = 0; i < g.size(); ++i) {
        const GroupMember& member = g[i];
        if (circle ? !CircleMeets(member.circle, x, y, ex.r) : !BoxMeets(member.box, x, y, ex))
          continue;
        touched = true;
        // The response runs once for each member touched, but the particle counts once: touching
        // two members with a4 = 2 fires chain A twice and adds one hit.
        Respond(e, object, emitter, k, Set::NoBounce, a4, Bounce{});
      }
      if (touched) ++hits;
    }
  }
  SetRetVal(e, object, int32_t(std::min<int64_t>(hits, INT32_MAX)));
}

}  // namespace

// A zero a3 or a4 sets that coordinate to 0, each on its own.
void CmdEmitParticlesAt(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (!IsEmitterObject(e, a1)) return;
  int32_t x = a3 != 0 ? SlotI(e, object, a3) : 0;
  int32_t y = a4 != 0 ? SlotI(e, object, a4) : 0;
  ObjectRecord& r = *e.objects.At(a1);
  r.Set(emOriginX, x);
  r.Set(emOriginY, y);
  r.Set(emCount, a2);
  EmitCounted(e, object, a1);
}

void CmdEmitParticlesAtDir(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4) {
  if (!IsEmitterObject(e, a1)) return;
  int32_t heading = a4 != 0 ? SlotI(e, object, a4) : 0;
  ObjectRecord& r = *e.objects.At(a1);
  PlaceFromPair(e, object, r, a3);
  r.Set(emCount, a2);
  r.Set(emDirection, heading);
  EmitCounted(e, object, a1);
}

void CmdEmitBurst(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (!IsEmitterObject(e, a1)) return;
  int32_t values[7];
  // Slots a4 to a4 + 6 are read before the emitter is written. With a4 = 20, the heading comes
  // from slot 20 and the spare count from slot 26.
  for (int k = 0; k < 7; ++k) values[k] = SlotI(e, object, int64_t(a4) + k);
  ObjectRecord& r = *e.objects.At(a1);
  PlaceFromPair(e, object, r, a3);
  r.Set(emCount, a2 != 0 ? a2 : values[6]);
  r.Set(emDirection, values[0]);
  r.Set(emSpeed, values[1]);
  r.Set(emDirStep, values[2]);
  r.Set(emCircleAngle, values[3]);
  r.Set(emRadius, values[4]);
  r.Set(emCircleStep, values[5]);
  EmitCounted(e, object, a1);
}

void CmdSetEmitterParam47(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  if (!IsEmitterObject(e, a1)) return;
  int32_t v = IntOperand(e, object, a2, a3);
  e.objects.At(a1)->Set(emSteerTarget, v);
}

void CmdSetEmitterParam110(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  if (!IsEmitterObject(e, a1)) return;
  int32_t v = IntOperand(e, object, a2, a3);
  e.objects.At(a1)->Set(emAimTarget, v);
}

void CmdParticleHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (!IsEmitterObject(e, a1)) return;
  // a3 = 80 gives restitution 0.8; a negative a3 turns the bounce off, but touches still count.
  SetRetVal(e, object, TestEmitter(e, object, a1, a2, Shape::Box, Set::Full, a4, a3 * 0.01));
}

void CmdParticleHitCircle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4) {
  if (!IsEmitterObject(e, a1)) return;
  SetRetVal(e, object, TestEmitter(e, object, a1, a2, Shape::Circle, Set::Full, a4, a3 * 0.01));
}

void CmdParticleTrailHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4) {
  if (!IsEmitterObject(e, a1)) return;
  double restitution = a3 != 0 ? Slot(e, object, a3) * 0.01 : 0;
  // The number of trail points to test: 3 tests points 0 to 2, 0 tests none, and a negative number
  // never equals j, so the whole trail is tested.
  int32_t tested = a3 != 0 ? SlotI(e, object, int64_t(a3) + 1) : 0;
  EmitterRef em = EmitterAt(e, a1);
  const ObjectRecord* ro = e.objects.At(object);
  if (!ro) return;
  Extent ex = ExtentOf(e, *em.rec, a2, Shape::Box);
  HitBox box = CurrentHitBox(*ro);
  Bounce bounce;
  bounce.kind = Bounce::Box;
  bounce.restitution = restitution;
  bounce.m = a2;
  int64_t hits = 0;
  for (int32_t k = 0; k < em.capacity; ++k) {
    Particle& p = em.at(k);
    if (p.life > 0 && BoxMeets(box, p.x, p.y, ex)) {
      ++hits;
      Respond(e, object, a1, k, Set::Trail, a4, bounce);
    }
    // Only life 0 is skipped, so the trail of a killed particle, whose life is negative, is still
    // tested.
    if (p.life == 0) continue;
    const TrailPoint* t = em.trailOf(k);
    for (int32_t j = 0; j < em.trail && j != tested; ++j) {
      if (!BoxMeets(box, t[j].x, t[j].y, ex)) continue;
      // Each trail point adds its own hit, so one particle can count several times.
      ++hits;
      if (a4 == kResponseChainAKill) p.life = -1;
    }
  }
  SetRetVal(e, object, int32_t(std::min<int64_t>(hits, INT32_MAX)));
}

void CmdParticleHitBoxRange(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4) {
  Range(e, object, a1, a2, a3, a4, Shape::Box);
}
void CmdParticleHitCircleRange(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                               int32_t a4) {
  Range(e, object, a1, a2, a3, a4, Shape::Circle);
}
void CmdGroupParticleHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4) {
  GroupRange(e, object, a1, a2, a3, a4, false);
}
void CmdGroupParticleHitCircle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                               int32_t a4) {
  GroupRange(e, object, a1, a2, a3, a4, true);
}
void CmdParticleHitBoxZoom(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4) {
  Range(e, object, a1, a2, a3, a4, Shape::ZoomBox);
}
void CmdParticleHitTest(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Range(e, object, a1, a2, a3, a4, Shape::ZoomCircle);
}
