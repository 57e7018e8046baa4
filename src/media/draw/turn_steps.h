#pragma once
#include <algorithm>
#include <cstdint>

// The whole-number arithmetic of a turn's rows. Along a row, destination column i reads the
// source where the value base + i step, divided by 360 and truncated toward zero, lands; from
// row to row the base moves by a fixed amount. The columns whose value lands inside the
// picture, the column where a value changes its sign, and the quotients along a run all come
// from exact integer steps here, so a row costs no division and no test of a pixel that
// cannot be inside. Every value stays far inside 64 bits: bases and thresholds below 2^50,
// steps within -360 .. 360, columns and rows below 2^34.
namespace moDraw::turn {

// floor(a / b) and ceil(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return q - int64_t((a % b) < 0);
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The least value whose truncated quotient by 360 is at least q: trunc(v / 360) keeps 0 for
// every v of -359 .. 359, so below 1 the threshold lies 359 lower than 360 q.
inline int64_t FirstValueOfQuotient(int64_t q) { return q > 0 ? 360 * q : 360 * q - 359; }

// The values base + i step of one row's columns.
struct Line {
  int64_t base, step;
  int64_t At(int64_t i) const { return base + i * step; }
};

// ceil(t / d) for d > 0 and a t that moves by a fixed amount from row to row, kept exact by a
// remainder: quotient d - t = rest with 0 <= rest < d.
class CeilingWalk {
 public:
  CeilingWalk() = default;
  CeilingWalk(int64_t t, int64_t move, int64_t d)
      : d_(d),
        quotient_(CeilDiv(t, d)),
        rest_(quotient_ * d - t),
        whole_(FloorDiv(move, d)),
        part_(move - whole_ * d) {}

  int64_t Value() const { return quotient_; }
  // t moved on by `move` = whole d + part: the quotient by whole, and one more where the rest
  // would fall below 0. Without a branch, which the rows would take half the time each way.
  void Next() {
    rest_ -= part_;
    const int64_t borrow = rest_ >> 63;  // all ones where the rest fell below 0
    rest_ += d_ & borrow;
    quotient_ += whole_ - borrow;
  }

 private:
  int64_t d_ = 1, quotient_ = 0, rest_ = 0, whole_ = 0, part_ = 0;
};

// One of a turn's two values row by row: each row's line, the columns of a row whose value lies
// in [v0, v1), and the first column from which the value has the other sign than before it.
// With step > 0 the value rises along a row, so the columns run from the least i with
// base + i step >= v0 to the least with base + i step >= v1; with step < 0 from the least i
// with base + i step < v1 to the least with base + i step < v0; each such least i is the
// ceiling of a quotient whose dividend moves with the base.
class AxisRows {
 public:
  AxisRows(int64_t base, int64_t move, int64_t step, int64_t v0, int64_t v1)
      : line_{base, step}, move_(move), v0_(v0), v1_(v1) {
    if (step > 0) {
      from_ = CeilingWalk(v0 - base, -move, step);
      to_ = CeilingWalk(v1 - base, -move, step);
      sign_ = CeilingWalk(-base, -move, step);
    } else if (step < 0) {
      from_ = CeilingWalk(base - v1 + 1, move, -step);
      to_ = CeilingWalk(base - v0 + 1, move, -step);
      sign_ = CeilingWalk(base + 1, move, -step);
    }
  }

  // Passed by value: the walkers stay in registers.
  Line line() const { return line_; }

  // The row's columns of [lo, hi) whose value lies in [v0, v1).
  void Span(int64_t lo, int64_t hi, int64_t& from, int64_t& to) const {
    if (line_.step == 0) {
      const bool in = line_.base >= v0_ && line_.base < v1_;
      from = lo;
      to = in ? std::max(lo, hi) : lo;
      return;
    }
    from = Between(from_.Value(), lo, hi);
    to = Between(to_.Value(), from, hi);
  }

  // The row's first column from which the value's sign differs from the columns before it
  // (column 0, before every column a row may draw, when it never changes).
  int64_t SignChange() const { return line_.step == 0 ? 0 : sign_.Value(); }

  // v brought into [lo, max(lo, hi)], by conditional moves rather than branches.
  static int64_t Between(int64_t v, int64_t lo, int64_t hi) {
    v = v < hi ? v : hi;
    return v > lo ? v : lo;
  }

  void Next() {
    line_.base += move_;
    from_.Next();
    to_.Next();
    sign_.Next();
  }

 private:
  Line line_;
  int64_t move_, v0_, v1_;
  CeilingWalk from_, to_, sign_;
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
