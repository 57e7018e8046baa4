#include "particles/heading.h"

#include <cmath>
#include <numbers>

#include "objects/angles.h"

namespace {

// atan(t) for 0 <= t <= 1: a polynomial in t^2 that stays within 2e-8 of it.
[[gnu::always_inline]] inline double AtanUnit(double t) {
  const double u = t * t;
  double s = 0.0028662257;
  s = s * u - 0.0161657367;
  s = s * u + 0.0429096138;
  s = s * u - 0.0752896400;
  s = s * u + 0.1065626393;
  s = s * u - 0.1420889944;
  s = s * u + 0.1999355085;
  s = s * u - 0.3333314528;
  return t * (1.0 + s * u);
}

// atan2(y, x) for finite, non-zero x and y, within 2e-8 (plus rounding).
[[gnu::always_inline]] inline double QuickAtan2(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  double r = ay > ax ? std::numbers::pi / 2 - AtanUnit(ax / ay) : AtanUnit(ay / ax);
  if (x < 0) r = std::numbers::pi - r;
  return y < 0 ? -r : r;
}

// How far from atan2 the quick angle may be, in radians: fifty times the polynomial's bound,
// so that rounding in the steps above cannot matter.
constexpr double kQuickError = 1e-6;

}  // namespace

int32_t HeadingOf(const AngleState& a, double dx, double dy, int32_t fallback) {
  // Axes, zeros, infinities and NaN take the exact path, which treats each as atan2 does.
  if (dx != 0 && dy != 0 && std::isfinite(dx) && std::isfinite(dy)) {
    const double step = static_cast<double>(a.RadiansPerStepF);
    const double q = QuickAtan2(dx, -dy) / step;
    const double whole = std::floor(q), part = q - whole;
    // Away from a half step, the quick quotient and the exact one round to the same step.
    if (std::fabs(part - 0.5) > kQuickError / step) {
      auto v = static_cast<int32_t>(whole) + (part > 0.5 ? 1 : 0);
      return v < 0 ? v + a.AngleSteps : v;
    }
  }
  // Straight up or down, the common case of particles launched along the vertical: atan2
  // gives +-0 or +-pi there.
  if (dx == 0 && dy != 0 && std::isfinite(dy)) {
    if (dy < 0) return 0;
    const double q = (std::signbit(dx) ? -std::numbers::pi : std::numbers::pi) /
                     static_cast<double>(a.RadiansPerStepF);
    auto v = static_cast<int32_t>(std::round(q));
    return v < 0 ? v + a.AngleSteps : v;
  }
  return AngleOfOrDefault(a, dx, dy, fallback);
}
