/*
 * Moves one particle of an emitter's pool at a time, with a routine for each motion style, and
 * fills the table that maps style numbers to routines. Styles that change the velocity derive the
 * heading from it after the move; those that change heading and speed derive the velocity before
 * it. Colliding styles then test the new position against the map's cells and may fire chains,
 * bounce or kill the particle. The scripted style copies the particle into the scratch record past
 * the last object, runs a script on it and copies the result back, so PrepareParticleScript has to
 * run first.
 */
#include "particles/particle_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/numeric.h"
#include "objects/angles.h"
#include "objects/motion.h"
#include "objects/object_routines.h"
#include "objects/object_tables.h"
#include "particles/emission.h"
#include "particles/emitter.h"
#include "particles/heading.h"

namespace {

using namespace field;

void Move(const ObjectRecord& r, Particle& p) {
  double s = r.Get(emScale);
  p.x = static_cast<float>(p.x + p.vx * s);
  p.y = static_cast<float>(p.y + p.vy * s);
}

void HeadingFromVelocity(Engine& e, Particle& p) {
  p.angle = static_cast<float>(HeadingOf(e.angles, p.vx, p.vy, TruncToInt(p.angle)));
}

void VelocityFromHeading(Engine& e, Particle& p) {
  // Only this local copy is truncated, so fractions of a step add up in the angle. With emTurn 50
  // an angle of 10 becomes 10.5, still direction 10, and then 11.
  int32_t h = TruncToInt(p.angle);
  p.vx = static_cast<float>(SinStep(e.angles, h) * p.speed);
  p.vy = static_cast<float>(NegCosStep(e.angles, h) * p.speed);
}

void Limits(const ObjectRecord& r, Particle& p) {
  int32_t hi = r.Get(emSpeedMax), lo = r.Get(emSpeedMin);
  // Both limits 0 means unlimited. If only the maximum is 0 it still applies: with a minimum of 50
  // the speed is pinned to 0.5. The minimum is applied last, so it wins when the two contradict
  // each other.
  if (hi == 0 && lo == 0) return;
  double s = std::min<double>(p.speed, hi * 0.01);
  p.speed = static_cast<float>(std::max(s, lo * 0.01));
}

void Accelerate(const ObjectRecord& r, Particle& p) {
  p.vx = static_cast<float>(p.vx + r.Get(emAccelX) * 0.01);
  p.vy = static_cast<float>(p.vy + r.Get(emAccelY) * 0.01);
}

void Wobble(Engine& e, const ObjectRecord& r, Particle& p) {
  double u1 = RandomFraction(e), u2 = RandomFraction(e);
  // The random part is cut to a whole number before the offset and the drift sum join it, and the
  // total counts in ten-thousandths, not hundredths like the acceleration. With emWobbleX 200,
  // offset 100, no drift and a draw of 0.25 this is (50 - 100) * 0.0001 = -0.005.
  double kx =
      (double(TruncToInt(u1 * r.Get(emWobbleX))) - r.Get(emWobbleXOffset) + r.Get(emDriftSumX)) *
      0.0001;
  double ky =
      (double(TruncToInt(u2 * r.Get(emWobbleY))) - r.Get(emWobbleYOffset) + r.Get(emDriftSumY)) *
      0.0001;
  Accelerate(r, p);
  p.vx = static_cast<float>(p.vx + kx);
  p.vy = static_cast<float>(p.vy + ky);
}

// The particle's box offsets (left, top, right, bottom) for tile collision.
struct Box {
  double g = -1, f = -1, ee = 1, d = 1;
};

Box ParticleBox(Engine& e, const ObjectRecord& r) {
  Box b;
  int32_t style = r.Get(emDrawStyle);
  // Outside draw styles 16 to 19, or without a usable sprite, the particle collides as a box
  // reaching 1 unit to each side. PrepareParticleScript makes the same choice for the script's hit
  // box, so the two conditions belong together.
  if (style < 16 || style > 19) return b;
  const ObjectRecord* s = e.objects.At(r.Get(emSprite));
  // The record at index Count() is the script's scratch record, so a successful lookup alone does
  // not prove that this is a real object.
  if (!s || r.Get(emSprite) >= e.objects.Count()) return b;
  double cx = s->Get(CentOffX), cy = s->Get(CentOffY);
  return {s->Get(cHitX1) - cx, s->Get(cHitY1) - cy, s->Get(cHitX2) - cx, s->Get(cHitY2) - cy};
}

// A cell number: truncated toward zero, in 64 bits so far-off positions stay defined.
int64_t CellOf(double v, double size) { return TruncToInt64(v / size); }

void TileCollision(Engine& e, int32_t emitter, int32_t slot) {
  EmitterRef em = EmitterAt(e, emitter);
  if (!em || slot >= em.capacity) return;
  ObjectRecord& r = *em.rec;
  int32_t mapObject = r.Get(emMap);
  const ObjectRecord* m = e.objects.At(mapObject);
  if (!m || mapObject >= e.objects.Count() || m->Kind() != kKindMapLayer) return;
  int32_t mapNumber = m->Get(b(0));
  const std::vector<MapRecord>& maps = e.scene.MapTable;
  if (mapNumber < 0 || size_t(mapNumber) >= maps.size()) return;
  const MapRecord& map = maps[size_t(mapNumber)];
  int64_t w = map.Width, h = map.Height;
  double s = map.CellSize;
  // A map without cells or with cells of no size has nothing to hit.
  if (w <= 0 || h <= 0 || s <= 0 || map.Cells.size() < size_t(w * h)) return;

  Particle& p = em.at(slot);
  // Point 0 serves as the position before the move. The side tests below compare old cells with
  // new ones, so the trail must not have taken in the new position yet.
  const TrailPoint& o = em.trailOf(slot)[0];
  Box bx = ParticleBox(e, r);
  // An upper bound below the lower one leaves a single solid value: low 5 and high 0 make only
  // tile 5 solid.
  int32_t lo = r.Get(emTileLow), hi = std::max(lo, r.Get(emTileHigh));
  auto solid = [&](int64_t col, int64_t row) {
    int32_t v = map.Cells[size_t(row * w + col)];
    return lo <= v && v <= hi;
  };
  // The clamping keeps every index given to `solid` inside the map. As cells truncate toward zero,
  // a box less than one cell outside the left or top edge still tests cell 0: with size 32, -20
  // gives 0.
  int64_t c0 = std::max<int64_t>(0, CellOf(p.x + bx.g, s));
  int64_t r0 = std::max<int64_t>(0, CellOf(p.y + bx.f, s));
  int64_t c1 = std::min<int64_t>(w - 1, CellOf(p.x + bx.ee, s));
  int64_t r1 = std::min<int64_t>(h - 1, CellOf(p.y + bx.d, s));
  int64_t L = CellOf(o.x + bx.g, s), T = CellOf(o.y + bx.f, s);
  int64_t R = CellOf(o.x + bx.ee, s), B = CellOf(o.y + bx.d, s);
  if (r0 > r1 || c0 > c1) return;
  // Bits for where solid cells lie relative to the old box: 1 above, 2 right, 4 below, 8 left.
  // With cells of 32 and the 1-unit box, y going from 40 to 70 takes the bottom edge from row 1 to
  // row 2, so a solid cell there sets 4.
  int32_t sides = 0;
  bool any = false;
  for (int64_t j = r0; j <= r1; ++j)
    for (int64_t k = c0; k <= c1; ++k) {
      if (!solid(k, j)) continue;
      any = true;
      if (j < T) sides |= 1;
      if (k > R) sides |= 2;
      if (j > B) sides |= 4;
      if (k < L) sides |= 8;
    }
  if (!any) return;

  int32_t response = r.Get(emResponse);
  // A response outside this range ignores the hit: no chain fires and the particle keeps its new
  // position.
  if (response < kResponseBounce || response > kResponseChainsKill) return;
  // Saved before a chain can fire, so both chains start from the same point of impact, not from
  // where the bounce puts the particle.
  float hx = p.x, hy = p.y;
  auto fire = [&](RecordField<int32_t> chain, RecordField<int32_t> count,
                  RecordField<int32_t> flags) {
    Particle copy = p;
    FireChainFromVelocity(e, r.Get(chain), r.Get(count), r.Get(flags), hx, hy, copy.vx, copy.vy,
                          copy.speed);
  };
  if (response == kResponseChainAKill || response == kResponseChainsKill)
    fire(emChainA, emChainACount, emChainAFlags);
  // Relies on the order of the response constants: every accepted response from
  // kResponseChainBBounce upward fires chain B.
  if (response >= kResponseChainBBounce) fire(emChainB, emChainBCount, emChainBFlags);
  // The chains may have rebuilt nothing but moved on: look the particle up again.
  em = EmitterAt(e, emitter);
  if (!em || slot >= em.capacity) return;
  Particle& q = em.at(slot);
  if (response != kResponseBounce && response != kResponseChainBBounce) {
    q.life = -1;
    return;
  }

  // A percentage of the velocity kept across the bounce: 100 reverses it in full, 50 halves it and
  // 0 stops that axis.
  double rr = r.Get(emBounce) * 0.01;
  auto up = [&] {
    // Puts the top edge exactly on the upper border of the old row, which still belongs to that
    // row: T 1, size 32 and offset -1 give y 33.
    q.y = static_cast<float>(T * s - bx.f);
    q.vy = static_cast<float>(-rr * q.vy);
  };
  auto down = [&] {
    // The lower border already belongs to the next row, so half a unit is taken off to stay out of
    // the solid cell. B 1, size 32 and offset 1 give 64 - 1 - 0.5 = 62.5.
    q.y = static_cast<float>((B + 1) * s - bx.d - 0.5);
    q.vy = static_cast<float>(-rr * q.vy);
  };
  auto left = [&] {
    q.x = static_cast<float>(L * s - bx.g);
    q.vx = static_cast<float>(-rr * q.vx);
  };
  auto right = [&] {
    q.x = static_cast<float>((R + 1) * s - bx.ee - 0.5);
    q.vx = static_cast<float>(-rr * q.vx);
  };
  auto rowHas = [&](int64_t row, int64_t from, int64_t to) {
    for (int64_t k = from; k <= to; ++k)
      if (solid(k, row)) return true;
    return false;
  };
  auto colHas = [&](int64_t col, int64_t from, int64_t to) {
    for (int64_t j = from; j <= to; ++j)
      if (solid(col, j)) return true;
    return false;
  };
  // A pair of sides: the vertical fix when its row holds a solid cell, the horizontal when its
  // column does, else the axis the particle moves slower along.
  auto pair = [&](bool rowSolid, bool colSolid, auto vertical, auto horizontal) {
    bool done = false;
    if (rowSolid) {
      vertical();
      done = true;
    }
    if (colSolid) {
      horizontal();
      done = true;
    }
    if (done) return;
    // Reached when only the corner cell is solid. Velocities are compared in whole hundredths and
    // a tie takes the vertical fix: vx 1.2 and vy 3 compare as 120 < 300, so the horizontal fix
    // runs.
    if (std::llabs(TruncToInt64(double(q.vx) * 100)) < std::llabs(TruncToInt64(double(q.vy) * 100)))
      horizontal();
    else
      vertical();
  };
  switch (sides) {
    case 1:
      up();
      break;
    case 2:
      right();
      break;
    case 4:
      down();
      break;
    case 8:
      left();
      break;
    case 3:
      // The corner cell (c1, r0) is left out of both scans because it would count for both sides.
      // Only its neighbours can tell a ceiling from a wall; the other three pairs do the same with
      // their own corner.
      pair(rowHas(r0, c0, c1 - 1), colHas(c1, r0 + 1, r1), up, right);
      break;
    case 6:
      pair(rowHas(r1, c0, c1 - 1), colHas(c1, r0, r1 - 1), down, right);
      break;
    case 9:
      pair(rowHas(r0, c0 + 1, c1), colHas(c0, r0 + 1, r1), up, left);
      break;
    case 12:
      pair(rowHas(r1, c0 + 1, c1), colHas(c0, r0, r1 - 1), down, left);
      break;
    // No single way out exists: opposite sides, three or more sides, or 0 when the solid cells all
    // lie within the old box's range. The particle dies instead of being pushed.
    default:
      q.life = -1;
      break;
  }
  HeadingFromVelocity(e, q);
}

// The particle `slot` of an emitter, or null.
Particle* At(Engine& e, int32_t emitter, int32_t slot, ObjectRecord*& rec) {
  EmitterRef em = EmitterAt(e, emitter);
  if (!em || slot < 0 || slot >= em.capacity) return nullptr;
  // Written only on success. Callers leave their record pointer uninitialised, so they may read it
  // only after the particle proved non-null.
  rec = em.rec;
  return &em.at(slot);
}

const ObjectRecord* SteerTarget(Engine& e, const ObjectRecord& r) {
  int32_t t = r.Get(emSteerTarget);
  const ObjectRecord* o = e.objects.At(t);
  // Null when the target is missing or not active; the steering styles then skip the pull but
  // still move the particle.
  return o && t < e.objects.Count() && o->State() == kStateActive ? o : nullptr;
}

double DrawnCentreX(const ObjectRecord& o) { return double(o.Get(CentOffX)) + o.Get(dXdwpos); }
double DrawnCentreY(const ObjectRecord& o) { return double(o.Get(CentOffY)) + o.Get(dYdwpos); }

void SteerStepX(const ObjectRecord& r, const ObjectRecord& t, Particle& p) {
  double a = r.Get(emSteerX) * 0.01;
  // A fixed step whatever the distance, and no limit on the velocity: the particle gathers speed,
  // passes the target's centre and is pulled back. emSteerX 25 changes vx by 0.25 per call.
  p.vx = static_cast<float>(DrawnCentreX(t) < p.x ? p.vx - a : p.vx + a);
}
void SteerStepY(const ObjectRecord& r, const ObjectRecord& t, Particle& p) {
  double a = r.Get(emSteerY) * 0.01;
  p.vy = static_cast<float>(DrawnCentreY(t) < p.y ? p.vy - a : p.vy + a);
}

}  // namespace

void ParticleMoveLinear(Engine& e, int32_t emitter, int32_t slot) {
  ObjectRecord* r;
  if (Particle* p = At(e, emitter, slot, r)) Move(*r, *p);
}

namespace {

void MoveAccel(Engine& e, const ObjectRecord& r, Particle& p) {
  // Accelerating first lets the new velocity count in this same move: vx 1 with emAccelX 50 and
  // emScale 1 moves x by 1.5.
  Accelerate(r, p);
  Move(r, p);
  HeadingFromVelocity(e, p);
}

}  // namespace

void ParticleMoveAccel(Engine& e, int32_t emitter, int32_t slot) {
  ObjectRecord* r;
  if (Particle* p = At(e, emitter, slot, r)) MoveAccel(e, *r, *p);
}

bool MoveLookedUp(Engine& e, ParticleMotionRoutine m, const ObjectRecord& r, Particle& p) {
  // Compares routine addresses, so a null entry also gives false; the caller has to test for null
  // before calling the routine itself.
  if (m == ParticleMoveAccel)
    MoveAccel(e, r, p);
  else if (m == ParticleMoveLinear)
    Move(r, p);
  else
    return false;
  return true;
}

void ParticleMoveCollide(Engine& e, int32_t emitter, int32_t slot) {
  ParticleMoveAccel(e, emitter, slot);
  TileCollision(e, emitter, slot);
}

void ParticleMoveTurn(Engine& e, int32_t emitter, int32_t slot) {
  ObjectRecord* r;
  Particle* p = At(e, emitter, slot, r);
  if (!p) return;
  p->angle = static_cast<float>(p->angle + r->Get(emTurn) * 0.01);
  p->speed = static_cast<float>(p->speed + r->Get(emSpeedChange) * 0.01);
  Limits(*r, *p);
  // Velocity is rebuilt from angle and speed, so the previous vx and vy have no effect in this
  // style, and the limits must come first to act on this move.
  VelocityFromHeading(e, *p);
  Move(*r, *p);
}

void ParticleMoveWobble(Engine& e, int32_t emitter, int32_t slot) {
  ObjectRecord* r;
  Particle* p = At(e, emitter, slot, r);
  if (!p) return;
  Wobble(e, *r, *p);
  Move(*r, *p);
  HeadingFromVelocity(e, *p);
}

void ParticleMoveRandomCollide(Engine& e, int32_t emitter, int32_t slot) {
  ParticleMoveWobble(e, emitter, slot);
  TileCollision(e, emitter, slot);
}

void ParticleSteerY(Engine& e, int32_t emitter, int32_t slot) {
  ObjectRecord* r;
  Particle* p = At(e, emitter, slot, r);
  if (!p) return;
  if (const ObjectRecord* t = SteerTarget(e, *r)) SteerStepY(*r, *t, *p);
  Move(*r, *p);
  HeadingFromVelocity(e, *p);
}

void ParticleSteerX(Engine& e, int32_t emitter, int32_t slot) {
  ObjectRecord* r;
  Particle* p = At(e, emitter, slot, r);
  if (!p) return;
  if (const ObjectRecord* t = SteerTarget(e, *r)) SteerStepX(*r, *t, *p);
  Move(*r, *p);
  HeadingFromVelocity(e, *p);
}

void ParticleSteerXY(Engine& e, int32_t emitter, int32_t slot) {
  ObjectRecord* r;
  Particle* p = At(e, emitter, slot, r);
  if (!p) return;
  if (const ObjectRecord* t = SteerTarget(e, *r)) {
    SteerStepX(*r, *t, *p);
    SteerStepY(*r, *t, *p);
  }
  Move(*r, *p);
  HeadingFromVelocity(e, *p);
}

void ParticleTurnToTarget(Engine& e, int32_t emitter, int32_t slot) {
  ObjectRecord* r;
  Particle* p = At(e, emitter, slot, r);
  if (!p) return;
  if (const ObjectRecord* t = SteerTarget(e, *r)) {
    double tx = double(t->Get(CentOffX)) + t->Get(cXnpos);
    double ty = double(t->Get(CentOffY)) + t->Get(cYnpos);
    int32_t d = AngleOf(e.angles, tx - p->x, ty - p->y);
    // The masked difference is the turn needed in the increasing direction; unsigned subtraction
    // lets it wrap without overflow. With 256 steps and mask 255, angle 10 and target 250 give
    // 240, more than half a circle, so the angle decreases.
    int32_t diff = int32_t(uint32_t(d) - uint32_t(TruncToInt(p->angle))) & e.angles.AngleMask;
    double turn = r->Get(emTurn) * 0.01;
    p->angle =
        static_cast<float>(diff > e.angles.AngleSteps / 2 ? p->angle - turn : p->angle + turn);
  }
  p->speed = static_cast<float>(p->speed + r->Get(emSpeedChange) * 0.01);
  Limits(*r, *p);
  VelocityFromHeading(e, *p);
  Move(*r, *p);
}

void PrepareParticleScript(Engine& e, int32_t emitter) {
  EmitterRef em = EmitterAt(e, emitter);
  ObjectRecord* s = e.objects.At(e.objects.Count());
  if (!em || !s) return;
  const ObjectRecord& r = *em.rec;
  s->Set(cActEvt, emitter);
  s->Set(EventObject, r.Get(emEvent));
  s->Set(cInitX, r.Get(emOriginX));
  s->Set(cInitY, r.Get(emOriginY));
  s->Set(cParent, r.Get(emLink));
  int32_t style = r.Get(emDrawStyle);
  const ObjectRecord* sprite = e.objects.At(r.Get(emSprite));
  if (style >= 16 && style <= 19 && sprite && r.Get(emSprite) < e.objects.Count()) {
    int32_t cx = sprite->Get(CentOffX), cy = sprite->Get(CentOffY);
    s->Set(cHitRan, sprite->Get(cHitRan));
    // Makes the sprite's box relative to its centre, since the script's position is the particle
    // itself. The subtraction runs in 64 bits to avoid signed overflow.
    s->Set(cHitX1, int32_t(int64_t(sprite->Get(cHitX1)) - cx));
    s->Set(cHitY1, int32_t(int64_t(sprite->Get(cHitY1)) - cy));
    s->Set(cHitX2, int32_t(int64_t(sprite->Get(cHitX2)) - cx));
    s->Set(cHitY2, int32_t(int64_t(sprite->Get(cHitY2)) - cy));
  } else {
    s->Set(cHitRan, 1);
    s->Set(cHitX1, -1);
    s->Set(cHitY1, -1);
    s->Set(cHitX2, 1);
    s->Set(cHitY2, 1);
  }
  // Cleared here and not in ParticleRunScript, so what a script leaves in these variables is still
  // there for the next particle of the same pass.
  for (uint32_t k = 0; k < kUserB; ++k) s->Set(b(k), 0);
  for (uint32_t k = 0; k < kUserI; ++k) s->Set(i(k), 0);
  for (uint32_t k = 0; k < kUserL; ++k) s->Set(l(k), 0);
  for (uint32_t k = 0; k < kUserFloats; ++k) s->Set(f(k), 0.0f);
}

void ParticleRunScript(Engine& e, int32_t emitter, int32_t slot) {
  int32_t scratch = e.objects.Count();
  ObjectRecord* r;
  Particle* p = At(e, emitter, slot, r);
  ObjectRecord* s = e.objects.At(scratch);
  if (!p || !s) return;
  const TrailPoint& o = EmitterAt(e, emitter).trailOf(slot)[0];
  s->Set(cMAngle, TruncToInt(p->angle));
  s->Set(cMSpeed, p->speed);
  // This count is not copied back, so changing it in the script does not alter the particle's
  // life.
  s->Set(cScrCnt, p->life);
  s->Set(cNowFlg, p->life == 1 ? 0 : 1);
  s->Set(cXadd, p->vx);
  s->Set(cYadd, p->vy);
  s->Set(cXnpos, p->x);
  s->Set(cYnpos, p->y);
  s->Set(cXpos, o.x);
  s->Set(cYpos, o.y);
  s->Set(cXlsadd, static_cast<float>(double(p->x) - o.x));
  s->Set(cYlsadd, static_cast<float>(double(p->y) - o.y));
  // Reset for each particle, so that a result or hit from the previous one's script is not taken
  // for this one's.
  s->Set(cRetVal, 0);
  s->Set(cHitDir, 0);
  s->Set(cHitEvt, 0);
  s->Set(ParentFrame, 0);
  // The script run of motion type 1, which the script layer put into the motion table.
  Dispatch(e.objects.MotionRoutineTable, kMotionScriptType, e, scratch);
  ++e.particles.Changes;
  // The script may have changed anything, the pools included: look everything up again.
  p = At(e, emitter, slot, r);
  s = e.objects.At(scratch);
  // If the script removed the emitter or its pool no longer has this slot, the results are
  // dropped.
  if (!p || !s) return;
  // The angle returns as a whole step, so its fraction is lost even if the script leaves it alone:
  // 10.75 comes back as 10.
  p->angle = static_cast<float>(s->Get(cMAngle));
  p->speed = s->Get(cMSpeed);
  p->vx = s->Get(cXadd);
  p->vy = s->Get(cYadd);
  p->x = s->Get(cXnpos);
  p->y = s->Get(cYnpos);
}

void InitParticleMotionTable(Engine& e) {
  auto& t = e.particles.ParticleMotionTable;
  // The position in this list is the style number. Styles 0 and 11 are null, so callers must test
  // an entry before calling it.
  t = {nullptr,          ParticleMoveLinear, ParticleMoveAccel,         ParticleMoveCollide,
       ParticleMoveTurn, ParticleMoveWobble, ParticleMoveRandomCollide, ParticleSteerY,
       ParticleSteerX,   ParticleSteerXY,    ParticleTurnToTarget,      nullptr,
       ParticleRunScript};
}
