/*
 * Fills free particle slots of an emitter and derives the fields that emission needs.
 * EmitParticles sets up an emitter that is not ready, aims it, then walks the slots from a stored
 * cursor and spawns into the free ones. Each spawn may fire a chain, which rewrites another
 * emitter's record and calls EmitParticles again, so the code is recursive under a depth limit.
 * Direction, circle angle, speed and cursor live in the record, so what one call leaves there is
 * where the next begins.
 */
#include "particles/emission.h"

#include <cmath>

#include "common/numeric.h"
#include "objects/angles.h"
#include "particles/emitter.h"

namespace {

using namespace field;

// A random field triple: the base when the range is 0, else u x range - offset + base. The
// generator is drawn only for a non-zero range.
double RandomValue(Engine& e, int32_t base, int32_t range, int32_t offset) {
  // With a fraction of 0.25, base 90, range 20 and offset 10 give 5 - 10 + 90 = 85.
  if (range == 0) return base;
  return RandomFraction(e) * range - offset + base;
}

// The same as a heading: truncated and masked.
int32_t RandomHeading(Engine& e, int32_t base, int32_t range, int32_t offset) {
  // The mask also brings negative headings into range: with a mask of 1023, -24 becomes 1000.
  return TruncToInt(RandomValue(e, base, range, offset)) & e.angles.AngleMask;
}

// (a - b) / d as an integer quotient, truncated toward zero.
float IntegerStep(int32_t a, int32_t b, int64_t d) {
  // From 255 to 0 over 4 this gives 63, where LifeStep gives 63.75. The divisor must not be 0;
  // TrailDivisor sees to that.
  return static_cast<float>((int64_t(a) - int64_t(b)) / d);
}

// (a - b) / d as a floating quotient; a life below 1 counts as 1 so no step is infinite.
float LifeStep(int32_t a, int32_t b, int32_t life) {
  return static_cast<float>((double(a) - double(b)) / double(std::max(life, 1)));
}

// Steps are head minus tail, so they are positive when the head value is the larger. Trail steps
// are per trail point, life steps per unit of life.
void ColourSteps(ObjectRecord& r, int64_t d, int32_t life) {
  r.Set(emTrailStepRed, IntegerStep(r.Get(emHeadRed), r.Get(emTailRed), d));
  r.Set(emTrailStepGreen, IntegerStep(r.Get(emHeadGreen), r.Get(emTailGreen), d));
  r.Set(emTrailStepBlue, IntegerStep(r.Get(emHeadBlue), r.Get(emTailBlue), d));
  r.Set(emBlendTrailStep, IntegerStep(r.Get(emBlendHead), r.Get(emBlendTail), d));
  r.Set(emLifeStepRed, LifeStep(r.Get(emHeadRed), r.Get(emTailRed), life));
  r.Set(emLifeStepGreen, LifeStep(r.Get(emHeadGreen), r.Get(emTailGreen), life));
  r.Set(emLifeStepBlue, LifeStep(r.Get(emHeadBlue), r.Get(emTailBlue), life));
  r.Set(emBlendLifeStep, LifeStep(r.Get(emBlendHead), r.Get(emBlendTail), life));
}

void CopyClip(ObjectRecord& r) {
  r.Set(emClipRectLeft, r.Get(emClipLeft));
  r.Set(emClipRectTop, r.Get(emClipTop));
  r.Set(emClipRectRight, r.Get(emClipRight));
  r.Set(emClipRectBottom, r.Get(emClipBottom));
}

// The trail divisor: the points of a trail, at least 1 whatever the record says.
int64_t TrailDivisor(int32_t trailLength) { return std::max<int64_t>(1, int64_t(trailLength) + 1); }

// An outside cursor restarts at 0 and is not reduced modulo the capacity: 12 with capacity 10
// gives 0, not 2.
int32_t Wrap(int32_t cursor, int32_t capacity) {
  return cursor >= 0 && cursor < capacity ? cursor : 0;
}

// The slot must be free and in range. Random numbers are drawn in the order position, heading,
// speed; moving a draw changes the values all later ones receive.
void SpawnParticle(Engine& e, int32_t index, EmitterRef& em, int32_t slot) {
  ObjectRecord& r = *em.rec;
  const AngleState& a = e.angles;
  int32_t mask = a.AngleMask;
  r.Set(emDirection, r.Get(emDirection) & mask);
  r.Set(emCircleAngle, r.Get(emCircleAngle) & mask);

  Particle& p = em.at(slot);
  double ox = r.Get(emOriginX), oy = r.Get(emOriginY);
  if (r.Get(emCircle) != 0) {
    int32_t radius = r.Get(emRadius), radiusMax = r.Get(emRadiusMax);
    // A maximum of 0 means a fixed radius. Otherwise radius 10 and maximum 30 give a range of 20,
    // so a fraction of 0.5 lands at 20.
    int32_t range = radiusMax != 0 ? int32_t(int64_t(radiusMax) - radius) : 0;
    double rad = RandomValue(e, radius, range, 0);
    int32_t at =
        RandomHeading(e, r.Get(emCircleAngle), r.Get(emCircleRange), r.Get(emCircleRangeOffset));
    p.x = static_cast<float>(SinStep(a, at) * rad + ox);
    p.y = static_cast<float>(NegCosStep(a, at) * rad + oy);
  } else {
    p.x = static_cast<float>(
        RandomValue(e, r.Get(emOriginX), r.Get(emSpreadX), r.Get(emSpreadXOffset)));
    p.y = static_cast<float>(
        RandomValue(e, r.Get(emOriginY), r.Get(emSpreadY), r.Get(emSpreadYOffset)));
  }
  int32_t heading = RandomHeading(e, r.Get(emDirection), r.Get(emDirRange), r.Get(emDirOffset));
  // Here the random heading becomes a deviation from the line back to the origin, so the position
  // must already be set.
  if (r.Get(emInward) != 0) heading = (AngleOf(a, ox - p.x, oy - p.y) + heading) & mask;
  p.angle = static_cast<float>(heading);
  p.speed = static_cast<float>(
      RandomValue(e, r.Get(emSpeed), r.Get(emSpeedRange), r.Get(emSpeedOffset)) * 0.01);
  double scale = r.Get(emScale);
  int32_t h = TruncToInt(p.angle);
  // The time scale goes into the velocity but not into p.speed, which the chain below passes on
  // unscaled.
  p.vx = static_cast<float>(SinStep(a, h) * p.speed * scale);
  p.vy = static_cast<float>(NegCosStep(a, h) * p.speed * scale);
  p.steerX = r.Get(emSteerX);
  p.steerY = r.Get(emSteerY);
  TrailPoint* t = em.trailOf(slot);
  // The bound is inclusive: a trail of 4 writes five points, all at the birth position, so no
  // point keeps a previous particle's place.
  for (int32_t k = 0; k <= em.trail; ++k) t[k] = {p.x, p.y};
  // The slot is taken before the spawn chain fires: a chain leading back to this emitter
  // must find it used rather than spawn a second particle over it.
  p.life = 1;
  Particle copy = p;
  // Speed returns to hundredths, the unit of emSpeed: 2.5 is passed as 250.
  FireChain(e, r.Get(emSpawnChain), r.Get(emSpawnChainCount), r.Get(emSpawnChainFlags), copy.x,
            copy.y, TruncToInt(copy.angle), TruncToInt(double(copy.speed) * 100));
  (void)index;
}

}  // namespace

double RandomFraction(Engine& e) { return e.random.Next() / 32768.0; }

// Must run again after a change to the head, tail, life, trail or time scale fields for the
// derived values to follow. It also sends the cursor back to slot 0.
void SetUpEmitter(Engine& e, int32_t emitter) {
  EmitterRef em = EmitterAt(e, emitter);
  if (!em) return;
  ObjectRecord& r = *em.rec;
  int64_t d = TrailDivisor(r.Get(emTrailLength));
  int32_t life = r.Get(emMaxLife);
  ColourSteps(r, d, life);
  r.Set(emZoomTrailStep, IntegerStep(r.Get(emZoomHead), r.Get(emZoomTail), d));
  CopyClip(r);
  r.Set(emZoomLifeStep, LifeStep(r.Get(emZoomHead), r.Get(emZoomTail), life));
  r.Set(emScale, static_cast<float>(r.Get(emTimeScale) * 0.01));
  r.Set(emCursor, 0);
  r.Set(emReady, 1);
}

void SetUpMirror(Engine& e, int32_t emitter) {
  EmitterRef em = EmitterAt(e, emitter);
  if (!em) return;
  ObjectRecord& r = *em.rec;
  // Without a source emitter the steps come from the mirror's own record.
  const ObjectRecord* src = e.objects.At(r.Get(emSource));
  // Lengths come from the source, but the colours, blends and clip stay the mirror's own.
  if (!IsEmitterObject(e, r.Get(emSource))) src = &r;
  ColourSteps(r, TrailDivisor(src->Get(emTrailLength)), src->Get(emMaxLife));
  CopyClip(r);
  r.Set(emReady, 1);
}

// The target's origin and count are overwritten for good, not just for this emission. Object 0
// cannot be a target, as 0 and below mean no chain.
void FireChain(Engine& e, int32_t target, int32_t count, int32_t flags, float x, float y,
               int32_t heading, int32_t speed) {
  if (target <= 0) return;
  EmitterRef t = EmitterAt(e, target);
  if (!t) return;
  t.rec->Set(emOriginX, TruncToInt(x));
  t.rec->Set(emOriginY, TruncToInt(y));
  t.rec->Set(emCount, count);
  // Without its flag, the target keeps the heading or speed it already has.
  if (flags & kChainHeading) t.rec->Set(emDirection, heading);
  if (flags & kChainSpeed) t.rec->Set(emSpeed, speed);
  EmitParticles(e, target);
}

void FireChainFromVelocity(Engine& e, int32_t target, int32_t count, int32_t flags, float x,
                           float y, float vx, float vy, double speed) {
  int32_t heading = (flags & kChainHeading) ? AngleOf(e.angles, vx, vy) : 0;
  FireChain(e, target, count, flags, x, y, heading, TruncToInt(speed * 100));
}

void EmitParticles(Engine& e, int32_t emitter) {
  EmitterRef em = EmitterAt(e, emitter);
  if (!em) return;
  ParticleData& pd = e.particles;
  // Stops chains that loop. Past this point every path must reach the decrement at the end, or the
  // depth would stay raised.
  if (pd.EmitDepth >= kMaxEmitDepth) return;
  ++pd.EmitDepth;
  ++pd.Changes;
  ObjectRecord& r = *em.rec;
  const AngleState& a = e.angles;

  if (r.Get(emReady) == 0) SetUpEmitter(e, emitter);
  int32_t aim = r.Get(emAimTarget);
  if (aim > 0 && aim < e.objects.Count()) {
    const ObjectRecord& t = e.objects.ObjectTable[size_t(aim)];
    double tx = double(t.Get(CentOffX)) + t.Get(cXnpos);
    double ty = double(t.Get(CentOffY)) + t.Get(cYnpos);
    // Aiming precedes the saving of the direction, so a centred fan opens around the target and is
    // restored to it.
    r.Set(emDirection, AngleOf(a, tx - r.Get(emOriginX), ty - r.Get(emOriginY)));
  }
  bool dirFan = r.Get(emDirFan) != 0, circleFan = r.Get(emCircleFan) != 0;
  bool dirCentre = dirFan && r.Get(emDirCentre) != 0;
  bool circleCentre = circleFan && r.Get(emCircleCentre) != 0;
  int32_t savedDirection = r.Get(emDirection);
  int32_t savedCircle = r.Get(emCircleAngle);
  // Moves the start back by half the fan: count 5 and step 10 give 20, so 90 becomes 70 and the
  // particles run from 70 to 110. The requested count is used, even if fewer slots are free.
  auto lower = [&r](RecordField<int32_t> f, RecordField<int32_t> step) {
    double half = (double(r.Get(emCount)) - 1) * r.Get(step) * 0.5;
    r.Set(f, TruncToInt(double(r.Get(f)) - TruncToInt(half)));
  };
  if (dirCentre) lower(emDirection, emDirStep);
  if (circleCentre) lower(emCircleAngle, emCircleStep);
  int32_t savedSpeed = r.Get(emSpeed);
  // Shifts the whole fan by one step; unsigned addition wraps where signed addition would
  // overflow.
  if (r.Get(emDirPreStep) != 0 && dirFan)
    r.Set(emDirection, int32_t(uint32_t(r.Get(emDirection)) + uint32_t(r.Get(emDirStep))));

  auto add = [&r](RecordField<int32_t> f, int32_t v) {
    r.Set(f, int32_t(uint32_t(r.Get(f)) + uint32_t(v)));
  };
  if (em.capacity > 0) {
    int32_t spawned = 0;
    // One pass over the slots at most, so a full emitter spawns fewer than asked. Count and cursor
    // are reread from the record because a chain leading back here may have changed them.
    for (int32_t probes = 0; probes < em.capacity && spawned < r.Get(emCount); ++probes) {
      int32_t slot = Wrap(r.Get(emCursor), em.capacity);
      if (em.at(slot).life == 0) {
        SpawnParticle(e, emitter, em, slot);
        if (dirFan) add(emDirection, r.Get(emDirStep));
        if (circleFan) add(emCircleAngle, r.Get(emCircleStep));
        if (r.Get(emSpeedStep) != 0) add(emSpeed, r.Get(emSpeedStep));
        add(emLive, 1);
        ++spawned;
      }
      int32_t next = Wrap(r.Get(emCursor), em.capacity) + 1;
      r.Set(emCursor, next >= em.capacity ? 0 : next);
    }
  }
  (void)a;
  // Without a fan the direction turns once per call, even if nothing spawned. A centred fan is put
  // back, while an uncentred one keeps its accumulated steps.
  if (!dirFan)
    add(emDirection, r.Get(emDirStep));
  else if (dirCentre)
    r.Set(emDirection, savedDirection);
  if (!circleFan)
    add(emCircleAngle, r.Get(emCircleStep));
  else if (circleCentre)
    r.Set(emCircleAngle, savedCircle);
  if (r.Get(emSpeedStep) != 0) r.Set(emSpeed, savedSpeed);
  // One-shot emitters stop after this call, whether or not a slot was free.
  if (r.Get(emOneShot) != 0) r.SetState(kStateStopped);
  --pd.EmitDepth;
}
