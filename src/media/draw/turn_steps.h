#pragma once
#include <algorithm>
#include <cstdint>

// The whole-number arithmetic of a turn's rows. Along a row, destination column i reads the
// source where the value base + i step, divided by 360 and truncated toward zero, lands. Both
// the columns whose value lands inside the picture and the quotients themselves come from
// exact integer steps here, so a row costs no division per pixel and no test of a pixel that
// cannot be inside. Every value stays far inside 64 bits: bases and thresholds below 2^50,
// steps within -360 .. 360, columns below 2^34.
namespace moDraw::turn {

// floor(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return q - int64_t((a % b) < 0);
}

// The least value whose truncated quotient by 360 is at least q: trunc(v / 360) keeps 0 for
// every v of -359 .. 359, so below 1 the threshold lies 359 lower than 360 q.
inline int64_t FirstValueOfQuotient(int64_t q) { return q > 0 ? 360 * q : 360 * q - 359; }

// The values base + i step of one row's columns, with 1 / |step| (0 for no step) made once
// per blit for the first guesses.
struct Line {
  int64_t base, step;
  double reciprocal;

  int64_t At(int64_t i) const { return base + i * step; }

  // The least i of [lo, hi) with i step >= t, for step > 0 (hi when there is none): a guess in
  // double precision, made exact by whole-number tests.
  static int64_t LeastReaching(int64_t t, int64_t step, double reciprocal, int64_t lo, int64_t hi) {
    const double guess = double(t) * reciprocal;
    int64_t i = guess <= double(lo) ? lo : guess >= double(hi) ? hi : int64_t(guess);
    while (i < hi && i * step < t) ++i;
    while (i > lo && (i - 1) * step >= t) --i;
    return i;
  }

  // The columns [from, to) of [lo, hi) whose value lies in [v0, v1); the values move one way
  // along a row, so they are one run.
  void Within(int64_t lo, int64_t hi, int64_t v0, int64_t v1, int64_t& from, int64_t& to) const {
    if (lo >= hi || v0 >= v1) {
      from = to = lo;
      return;
    }
    if (step == 0) {
      const bool in = base >= v0 && base < v1;
      from = lo;
      to = in ? hi : lo;
      return;
    }
    if (step > 0) {
      // base + i step >= v  <=>  i step >= v - base.
      from = LeastReaching(v0 - base, step, reciprocal, lo, hi);
      to = LeastReaching(v1 - base, step, reciprocal, from, hi);
    } else {
      // base + i step < v  <=>  i (-step) > base - v  <=>  i (-step) >= base - v + 1.
      from = LeastReaching(base - v1 + 1, -step, reciprocal, lo, hi);
      to = LeastReaching(base - v0 + 1, -step, reciprocal, from, hi);
    }
  }

  // The end of the run of columns from i (below hi) whose values keep the sign of value i.
  int64_t SameSignUntil(int64_t i, int64_t hi) const {
    const bool negative = At(i) < 0;
    if ((At(hi - 1) < 0) == negative) return hi;
    int64_t from, to;
    constexpr int64_t kFar = int64_t(1) << 60;
    if (negative)
      Within(i, hi, -kFar, 0, from, to);
    else
      Within(i, hi, 0, kFar, from, to);
    return to;
  }
};

// One axis of a turn walked column by column over a run of columns whose values keep their
// sign: trunc(value / 360) is floor((value + bias) / 360) with bias 359 for negative values,
// 0 otherwise, and that floor moves by the floor of step / 360 and a carry from the remainder.
struct Walk {
  int64_t quotient;
  int32_t rest;  // 0 .. 359

  // The walk's state at a value whose sign the run keeps.
  static Walk At(int64_t value) {
    const int64_t biased = value + (value < 0 ? 359 : 0);
    const int64_t q = FloorDiv(biased, 360);
    return {q, int32_t(biased - 360 * q)};
  }
};

// A step of 360 whole units and a part: step = 360 whole + part, part 0 .. 359.
struct Stride {
  int64_t whole;
  int32_t part;
  explicit Stride(int64_t step) : whole(FloorDiv(step, 360)), part(int32_t(step - 360 * whole)) {}
};

}  // namespace moDraw::turn
