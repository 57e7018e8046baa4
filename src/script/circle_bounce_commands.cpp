#include "script/circle_bounce_commands.h"

#include <cmath>

#include "common/numeric.h"
#include "engine.h"
#include "objects/angle_motion.h"
#include "objects/hit_box.h"
#include "script/arguments.h"
#include "script/hit_targets.h"

namespace {

// Which circles a command responds to, and how far it moves the running object.
enum class Response {
  // Circles that overlap: pushed back out along the line of centres until they touch.
  kBounceOff,
  // Circles the running circle reaches out of: pulled in towards the target's centre by as
  // far as it reaches out.
  kStayInside,
};

void Bounce(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
            Response response) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  r->Set(field::cHitEvt, 0);
  r->Set(field::cRetVal, 0);
  const double restitution = ValueOperand(e, object, a4, a3);
  const AngleState& angles = e.angles;
  HitRange span = ClampHitRange(e, a1, a2);
  int32_t count = 0;
  for (int32_t n = span.first; n <= span.last; ++n) {
    // The running object is never tested: its circle neither overlaps itself nor reaches
    // out of itself.
    ObjectRecord* t = HitCandidate(e, object, n);
    if (!t) continue;
    HitCircle rc = CurrentHitCircle(*r), tc = CurrentHitCircle(*t);
    double d2 = SquaredDistance(rc, tc);
    double reach;  // radius sum or difference, whole pixels
    if (response == Response::kBounceOff) {
      reach = rc.radius + tc.radius;
      if (!(d2 < reach * reach)) continue;
    } else {
      reach = tc.radius - rc.radius;
      if (!(d2 > reach * reach)) continue;
    }
    int32_t towards = DirectionBetween(e, *r, *t);
    int32_t away = (towards + angles.HalfTurnSteps) & angles.AngleMask;
    double distance = 100 * std::sqrt(d2);
    t->Set(field::cHitEvt, object);
    int32_t move;  // hundredths of a pixel
    int32_t along;
    if (response == Response::kBounceOff) {
      t->Set(field::cHitDir, towards);
      move = TruncToInt(100 * reach - distance);
      along = away;
    } else {
      t->Set(field::cHitDir, away);
      move = TruncToInt(100 * rc.radius - (100 * tc.radius - distance));
      along = towards;
    }
    MoveAlongAngle(e, object, along, 0, move, 0);
    r->Set(field::cMSpeed, static_cast<float>(restitution * r->Get(field::cMSpeed)));
    // The motion angle mirrored on the tangent at the point of contact.
    int64_t mirrored = int64_t(away) + towards - r->Get(field::cMAngle);
    r->Set(field::cMAngle, static_cast<int32_t>(mirrored & angles.AngleMask));
    r->Set(field::cHitEvt, n);
    r->Set(field::cRetVal, ++count);
  }
}

}  // namespace

void CmdHitCircleBounce(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Bounce(e, object, a1, a2, a3, a4, Response::kBounceOff);
}

void CmdBounceInsideCircle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4) {
  Bounce(e, object, a1, a2, a3, a4, Response::kStayInside);
}
