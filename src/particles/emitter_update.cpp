#include "particles/emitter_update.h"

#include <cstdlib>
#include <utility>

#include "common/numeric.h"
#include "media/d3d/mo4d.h"
#include "media/draw/blits.h"
#include "media/draw/image_objects.h"
#include "media/draw/primitives.h"
#include "objects/angles.h"
#include "objects/screen_clip.h"
#include "particles/emission.h"
#include "particles/emitter.h"
#include "particles/particle_draw.h"
#include "particles/particle_motion.h"

namespace {

using namespace field;

// The parity filter: 0 every frame, 1 only with the half-frame flag set, other values only
// with it clear.
bool ParityPasses(Engine& e, const ObjectRecord& r) {
  int32_t parity = r.Get(emParity);
  if (parity == 0) return true;
  bool half = e.script.dHalfAB != 0;
  return parity == 1 ? half : !half;
}

void SetDrawOffset(Engine& e, ObjectRecord& r) {
  int32_t link = r.Get(emLink);
  const ObjectRecord* l = link != 0 ? e.objects.At(link) : nullptr;
  int32_t x = 0, y = 0;
  if (l && r.Get(emMap) != 0) {
    x = int32_t(-int64_t(TruncToInt(l->Get(cXnpos))));
    y = int32_t(-int64_t(TruncToInt(l->Get(cYnpos))));
    if (x == INT32_MIN) x = INT32_MAX;
    if (y == INT32_MIN) y = INT32_MAX;
  } else if (l) {
    x = int32_t(uint32_t(TruncToInt(l->Get(dXdwpos))) + uint32_t(l->Get(CentOffX)));
    y = int32_t(uint32_t(TruncToInt(l->Get(dYdwpos))) + uint32_t(l->Get(CentOffY)));
  }
  r.Set(emOffsetX, x);
  r.Set(emOffsetY, y);
}

int32_t DriftAxis(Engine& e, int32_t sum, int32_t step, int32_t offset, int32_t limit) {
  int64_t s = int64_t(sum) + TruncToInt(RandomFraction(e) * step - offset);
  // The limit as it stands: a negative one is exceeded by every sum.
  if (limit != 0 && std::llabs(s) > int64_t(limit))
    s = s < 0 ? int64_t(step) - limit : int64_t(limit) - step;
  return SaturateToInt32(s);
}

void Drift(Engine& e, ObjectRecord& r) {
  r.Set(emDriftSumX, DriftAxis(e, r.Get(emDriftSumX), r.Get(emDriftX), r.Get(emDriftXOffset),
                               r.Get(emDriftLimitX)));
  r.Set(emDriftSumY, DriftAxis(e, r.Get(emDriftSumY), r.Get(emDriftY), r.Get(emDriftYOffset),
                               r.Get(emDriftLimitY)));
}

void SetDrawTable(Engine& e) {
  if (e.objects.FrameSkipFlag)
    ClearParticleDrawTable(e);
  else if (e.script.sColor != 0)
    SetParticleDrawTable32(e);
  else
    SetParticleDrawTable16(e);
}

void OwnClip(Engine& e, const ObjectRecord& r) {
  if (r.Get(emClip) != 0)
    SetScreenClip(e, r.Get(emClipRectLeft), r.Get(emClipRectTop), r.Get(emClipRectRight),
                  r.Get(emClipRectBottom));
}

int32_t Lock(Engine& e) {
  return e.script.sColor != 0 ? moDraw::LockBackBuffer32(e) : moDraw::LockBackBuffer16(e);
}

void DrawSlot(Engine& e, const ParticleDrawer& d, int32_t slot, int32_t style) {
  if (style < 0 || size_t(style) >= kParticleDrawStyles) return;
  if (ParticleDrawRoutine r = e.particles.ParticleDrawTable[size_t(style)]) r(d, slot);
}

// What a pass looked up, kept while nothing that could change it has run
// (`ParticleData::Changes`).
struct PassLookups {
  Engine& e;
  int32_t owner, drawer;
  uint32_t seen;
  EmitterRef em;
  ParticleDrawer d;

  PassLookups(Engine& e, int32_t owner, int32_t drawer)
      : e(e),
        owner(owner),
        drawer(drawer),
        seen(e.particles.Changes),
        em(EmitterAt(e, owner)),
        d(MakeParticleDrawer(e, owner, drawer)) {}
  // Looks everything up again when something may have changed it; false when the owner is
  // no emitter any more.
  bool Fresh() {
    if (seen != e.particles.Changes) {
      seen = e.particles.Changes;
      em = EmitterAt(e, owner);
      d = MakeParticleDrawer(e, owner, drawer);
    }
    return bool(em);
  }
};

// The screen copied into the work image, which becomes the drawing target; false when there is
// no work image.
struct WorkTarget {
  bool active = false;
  platform::Surface* back = nullptr;
};

WorkTarget BeginWork(Engine& e) {
  WorkTarget w;
  moDraw::State& d = e.draw;
  platform::Surface* work = moDraw::ObjectSurface(e, d.WorkImage);
  if (d.WorkImage == 0 || !work) return w;
  moDraw::Capture(e, d.WorkImage, 0, 0, e.shell.ScreenWidth, e.shell.ScreenHeight);
  w.active = true;
  w.back = d.BackSurface;
  d.BackSurface = work;
  return w;
}

void EndWork(Engine& e, const WorkTarget& w) {
  if (!w.active) return;
  e.draw.BackSurface = w.back;
  moDraw::BltOpaque(e, 0, 0, e.draw.WorkImage, 0, 0, e.shell.ScreenWidth, e.shell.ScreenHeight);
}

// Every particle of `owner` that is not free, in slot order, drawn with `drawer`'s look.
void DrawAll(Engine& e, int32_t owner, int32_t drawer, int32_t style) {
  PassLookups look(e, owner, drawer);
  for (int32_t k = 0; look.Fresh() && k < look.em.capacity; ++k)
    if (look.em.at(k).life != 0) DrawSlot(e, look.d, k, style);
}

// Draws the particles of `owner` with the look of `drawer`, inside the lock the style needs
// (and, with `capture`, on the work copy of the screen for the additive styles).
void DrawParticles(Engine& e, int32_t owner, int32_t drawer, bool capture) {
  const ObjectRecord* d = e.objects.At(drawer);
  if (!d) return;
  int32_t style = d->Get(emDrawStyle);
  if (IsSpriteDrawStyle(style)) {
    if (d->Get(emSprite) != 0) DrawAll(e, owner, drawer, style);
    return;
  }
  WorkTarget w;
  if (capture && IsAdditiveDrawStyle(style)) w = BeginWork(e);
  if (Lock(e)) {
    DrawAll(e, owner, drawer, style);
    moDraw::UnlockBackBuffer(e);
  }
  EndWork(e, w);
}

// The pass over the pool: trail shift, motion, follow, cull and draw, ageing and death.
void ParticlePass(Engine& e, int32_t index) {
  PassLookups look(e, index, index);
  if (!look.em) return;
  int32_t cap = look.em.capacity;
  int32_t start = cap > 0 ? int32_t(std::clamp(look.em.rec->Get(emCursor), 0, cap - 1)) : 0;
  for (int32_t k = 0; k < cap; ++k) {
    // Chains and style-12 scripts may change anything: after them the emitter is looked up
    // again, and a pool that shrank ends the pass.
    if (!look.Fresh() || look.em.capacity <= 0) return;
    // start + k, wrapped past the end: both are below cap, so one subtraction does it.
    int32_t slot = start + k >= cap ? start + k - cap : start + k;
    if (slot >= look.em.capacity) continue;
    {
      EmitterRef& em = look.em;
      ObjectRecord& r = *em.rec;
      Particle& p = em.at(slot);
      if (p.life == 0) continue;
      TrailPoint* t = em.trailOf(slot);
      // The trail moves up one point and the head's place becomes point 0; carried along
      // point by point, which for a trail of a few points beats a call to memmove.
      TrailPoint carry{p.x, p.y};
      for (int32_t j = 0; j <= em.trail; ++j) std::swap(carry, t[j]);
      if (p.life > 0) {
        int32_t style = r.Get(emMotionStyle);
        if (style >= 0 && size_t(style) < kParticleMotionStyles)
          if (ParticleMotionRoutine m = e.particles.ParticleMotionTable[size_t(style)])
            if (!MoveLookedUp(e, m, r, p)) m(e, index, slot);
      }
    }
    if (!look.Fresh() || slot >= look.em.capacity) continue;
    EmitterRef& em = look.em;
    ObjectRecord& q = *em.rec;
    Particle* p = &em.at(slot);
    int32_t follow = q.Get(emFollow);
    if (follow == 1 || follow == 2)
      p->x = static_cast<float>(p->x + (double(q.Get(emPrevOffsetX)) - q.Get(emOffsetX)));
    if (follow == 1 || follow == 3)
      p->y = static_cast<float>(p->y + (double(q.Get(emPrevOffsetY)) - q.Get(emOffsetY)));
    bool draw = true;
    if (q.Get(emCull) == 1) {
      int64_t x = TruncToInt64(double(q.Get(emOffsetX)) + p->x);
      int64_t y = TruncToInt64(double(q.Get(emOffsetY)) + p->y);
      int64_t m = q.Get(emCullMargin);
      const platform::Rect& c = e.draw.ClipRect;
      draw = c.left - m <= x && x < c.right + m && c.top - m <= y && y < c.bottom + m;
      if (!draw && p->life > 0) p->life = -1;
    }
    if (draw) {
      DrawSlot(e, look.d, slot, q.Get(emDrawStyle));
      if (!look.Fresh() || slot >= look.em.capacity) continue;
      p = &look.em.at(slot);
    }
    ObjectRecord& s = *look.em.rec;
    if (p->life != INT32_MAX) p->life += 1;
    if (p->life == 0) s.Set(emLive, int32_t(uint32_t(s.Get(emLive)) - 1u));
    // Only a living particle can die: a damaged life of 0 or less never re-kills the dying.
    if (p->life > 0 && p->life > s.Get(emMaxLife)) {
      Particle dead = *p;
      p->life = int32_t(-(int64_t(look.em.trail) + 1));
      // The speed is the velocity's magnitude in double precision.
      FireChainFromVelocity(e, s.Get(emChainA), s.Get(emChainACount), s.Get(emChainAFlags), dead.x,
                            dead.y, dead.vx, dead.vy,
                            std::sqrt(double(dead.vx) * dead.vx + double(dead.vy) * dead.vy));
    }
  }
}

void RestoreClip(Engine& e) { RestoreScreenClip(e); }

// The source emitter of a mirror, or -1.
int32_t SourceOf(Engine& e, const ObjectRecord& r) {
  int32_t s = r.Get(emSource);
  return IsEmitterObject(e, s) ? s : -1;
}

int32_t LiveOf(Engine& e, int32_t index) {
  const ObjectRecord* r = e.objects.At(index);
  return r ? r->Get(emLive) : 0;
}

}  // namespace

void UpdateEmitter(Engine& e, int32_t index) {
  EmitterRef em = EmitterAt(e, index);
  if (!em) return;
  ObjectRecord* r = em.rec;
  bool mirror = r->Get(emMotionStyle) == 11;
  if (mirror) {
    if (r->Get(emReady) == 0) SetUpMirror(e, index);
  } else if (r->State() == kStateActive) {
    int32_t timer = r->Get(emTimer) == INT32_MAX ? INT32_MAX : r->Get(emTimer) + 1;
    r->Set(emTimer, timer);
    if (timer > r->Get(emInterval)) {
      r->Set(emTimer, 0);
      EmitParticles(e, index);
    }
  }
  if (!(r = e.objects.At(index))) return;
  if (!ParityPasses(e, *r)) return;
  r->Set(emPrevOffsetX, r->Get(emOffsetX));
  r->Set(emPrevOffsetY, r->Get(emOffsetY));
  SetDrawOffset(e, *r);
  Drift(e, *r);
  int32_t source = mirror ? SourceOf(e, *r) : index;
  if (source < 0 || LiveOf(e, source) == 0) return;

  SetDrawTable(e);
  OwnClip(e, *r);
  if (e.script.s3DFlg)
    mo4D::SetTextureFilter(e, r->Get(emMinLinear) != 0 ? 2 : 1, r->Get(emMagLinear) != 0 ? 2 : 1);
  if (mirror) {
    if (r->State() == kStateActive) DrawParticles(e, source, index, true);
    RestoreClip(e);
    return;
  }
  if (r->Get(emMotionStyle) == 12) PrepareParticleScript(e, index);
  int32_t style = r->Get(emDrawStyle);
  WorkTarget w;
  if (IsAdditiveDrawStyle(style)) w = BeginWork(e);
  if (IsSpriteDrawStyle(style)) {
    if (r->Get(emSprite) != 0) ParticlePass(e, index);
  } else if (Lock(e)) {
    ParticlePass(e, index);
    moDraw::UnlockBackBuffer(e);
  }
  EndWork(e, w);
  RestoreClip(e);
}

void ParticleSystemRoutine(Engine& e, int32_t index) {
  EmitterRef em = EmitterAt(e, index);
  if (!em) return;
  ObjectRecord* r = em.rec;
  bool mirror = r->Get(emMotionStyle) == 11;
  if (mirror && r->Get(emReady) == 0) SetUpMirror(e, index);
  int32_t source = mirror ? SourceOf(e, *r) : index;
  if (source < 0 || LiveOf(e, source) == 0) return;
  if (!ParityPasses(e, *r)) return;
  SetDrawOffset(e, *r);
  SetDrawTable(e);
  OwnClip(e, *r);
  if (!mirror || r->State() == kStateActive) DrawParticles(e, source, index, false);
  RestoreClip(e);
}

void HandDownParticleRoutines(Engine& e) {
  e.objects.KindRoutineTable[kKindEmitter] = &UpdateEmitter;
  e.objects.KindRoutineTable[kKindPausedEmitter] = &ParticleSystemRoutine;
  e.objects.HandedDown.EmitParticles = &EmitParticles;
}
