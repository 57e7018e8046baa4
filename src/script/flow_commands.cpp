/*
 * Computes script variables and decides which line runs next. Most commands read their operands as
 * doubles or integers, compute, and write the result back through `SetVar`. Branches go through
 * `JumpTo` or `JumpIfGiven`, calls through `CmdCallEvent`, and a comparison without a target line
 * leaves its outcome in `cRetVal`. The six comparisons share `Compare`; the random commands share
 * `RandomBetween` and the engine's one generator, which `CmdSetRandomSeed` seeds.
 */
#include "script/flow_commands.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine.h"
#include "objects/angles.h"
#include "script/arguments.h"
#include "script/interpreter.h"

namespace {

using Args = int32_t;

double X(Engine& e, int32_t object, int32_t slot) { return GetVar(e, object, slot); }

// A limit literal in hundredths, as the 32-bit float the limit commands keep.
double HundredthsAsFloat(int32_t literal) { return static_cast<float>(literal * 0.01); }

// One number from the game's generator, between lo and hi: [lo, hi) when hi > lo.
double RandomBetween(Engine& e, double lo, double hi) {
  // A draw of 16384 lands halfway: with lo = 2 and hi = 6 the result is 4. Equal bounds give lo
  // but still use up a draw, so the sequence advances.
  int r = e.random.Next();
  return lo + r * (1.0 / 32768.0) * (hi - lo);
}

enum class Test { Equal, NotEqual, LessEqual, GreaterEqual, Less, Greater };

template <typename T>
bool Holds(Test t, T x, T y) {
  switch (t) {
    case Test::Equal:
      return x == y;
    case Test::NotEqual:
      return x != y;
    case Test::LessEqual:
      return x <= y;
    case Test::GreaterEqual:
      return x >= y;
    case Test::Less:
      return x < y;
    case Test::Greater:
      return x > y;
  }
  return false;
}

// Small values compare as integers in hundredths (so a literal of 150 means 1.5 exactly),
// the others and the two ordering tests with equality as floats. a4 is the line to go to
// when the test fails; with a4 = 0 the result goes to `cRetVal` (0 true, 1 false).
void Compare(Engine& e, int32_t object, Test t, bool inHundredths, int32_t a1, int32_t a2,
             int32_t a3, int32_t a4) {
  double x = X(e, object, a1);
  bool holds;
  // Only x picks the mode. Within the bounds, digits past the hundredths are dropped from both
  // sides, so 1.509 equals a literal of 150; from 4096 up or -4096 down the full doubles must
  // match.
  if (inHundredths && x > -4096.0 && x < 4096.0) {
    int32_t xi = TruncToInt(x * 100.0);
    int32_t yi = a2 != 0 ? TruncToInt(X(e, object, a2) * 100.0) : a3;
    holds = Holds(t, xi, yi);
  } else {
    double y = a2 != 0 ? X(e, object, a2) : a3 * 0.01;
    holds = Holds(t, x, y);
  }
  // With a line given, a true test writes nothing and the run goes on below; `cRetVal` is touched
  // only when a4 is 0.
  if (holds) {
    if (a4 == 0) SetRetVal(e, object, 0);
  } else if (a4 != 0) {
    JumpTo(e, object, a4);
  } else {
    SetRetVal(e, object, 1);
  }
}

// The second operand of the bit commands: slot a4, else the plain literal a3.
int32_t BitOperand(Engine& e, int32_t object, int32_t a3, int32_t a4) {
  return IntOperand(e, object, a4, a3);
}

}  // namespace

// `cNowFlg` at 0 marks a first run: it takes a1 and raises the flag, so later runs take a2 until
// something clears the flag again. A stopped object ends its run before the flag is looked at,
// which leaves a pending first run pending.
void CmdFirstRunBranch(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  if (r->State() == kStateStopped) {
    EndRun(e, object);
  } else if (r->Get(field::cNowFlg) == 0) {
    JumpIfGiven(e, object, a1);
    r->Set(field::cNowFlg, 1);
  } else {
    JumpIfGiven(e, object, a2);
  }
}

void CmdIfVarNonZero(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  if (X(e, object, a1) != 0.0)
    JumpTo(e, object, a2);
  else
    JumpIfGiven(e, object, a3);
}

void CmdGoto(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  // A slot given in a2 wins over the literal line in a1, so a script can compute where it goes.
  JumpTo(e, object, a2 != 0 ? SlotInt(e, object, a2) : a1);
}

void CmdSetVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  double v = ValueOperand(e, object, a2, a3);
  // The operands come from the running object; a4 redirects only the write. Here a4 is the object
  // number itself, while in `CmdSetOtherObjectVar` it is a slot that holds the number.
  SetVar(e, a4 != 0 ? a4 : object, a1, v);
}

void CmdGetObjectVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  // The sign of a2 picks the source: positive is an object number, negative the object before the
  // running one, 0 the one after. Object 7 reads from 6 with a2 = -1 and from 8 with a2 = 0. The
  // sum is done in 64 bits so that a neighbour's number cannot overflow; slot a4 overrides all of
  // this.
  int64_t source = a2 > 0 ? a2 : a2 < 0 ? int64_t(object) - 1 : int64_t(object) + 1;
  if (a4 != 0) source = SlotInt(e, object, a4);
  double v;
  // a3 = 9 yields the source's number instead of one of its variables, whether or not such an
  // object exists.
  if (a3 == 9)
    v = double(source);
  else if (source < INT32_MIN || source > INT32_MAX)
    v = 0.0;
  else
    v = GetVar(e, int32_t(source), a3);
  SetVar(e, object, a1, v);
}

void CmdEndScript(Engine& e, Args object, Args, Args, Args, Args) { EndRun(e, object); }

void CmdAddVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  SetVar(e, object, a1, X(e, object, a1) + ValueOperand(e, object, a2, a3));
}

void CmdMulVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  SetVar(e, object, a1, X(e, object, a1) * ValueOperand(e, object, a2, a3));
}

void CmdSubVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  SetVar(e, object, a1, X(e, object, a1) - ValueOperand(e, object, a2, a3));
}

void CmdDivVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  double d = ValueOperand(e, object, a2, a3);
  // A zero divisor leaves the variable as it was.
  if (d == 0.0) return;
  SetVar(e, object, a1, X(e, object, a1) / d);
}

void CmdLoopCounter(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  int32_t n = SlotInt(e, object, a1);
  // With a2 = 3 and the slot at 0, the jump to a3 is taken three times; the fourth pass finds 3
  // and takes a4. The counter is not reset, so a script has to clear it before entering the loop
  // again.
  if (n < a2) {
    SetVar(e, object, a1, double(n) + 1.0);
    JumpTo(e, object, a3);
  } else {
    JumpIfGiven(e, object, a4);
  }
}

// Only the lower bound of the literal forms is kept as a 32-bit float; the upper one stays
// a double, which shows in the last bit of some draws.
void CmdRandomVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  SetVar(e, object, a1, RandomBetween(e, HundredthsAsFloat(a2), a3 * 0.01));
}

void CmdAddRandomVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  double x = X(e, object, a1);
  SetVar(e, object, a1, x + RandomBetween(e, HundredthsAsFloat(a2), a3 * 0.01));
}

void CmdRandomBetweenVars(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  SetVar(e, object, a1, RandomBetween(e, X(e, object, a2), X(e, object, a3)));
}

void CmdAndVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetVar(e, object, a1, SlotInt(e, object, a2) & BitOperand(e, object, a3, a4));
}

void CmdOrVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetVar(e, object, a1, SlotInt(e, object, a2) | BitOperand(e, object, a3, a4));
}

void CmdXorVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetVar(e, object, a1, SlotInt(e, object, a2) ^ BitOperand(e, object, a3, a4));
}

// The sign of the limit gives its direction: 0 or more is a ceiling, negative a floor, which suits
// negative steps. With a4 = 1000 a sum of 12 becomes 10; with a4 = -1000 a sum of -12 becomes -10.
void CmdAddVarMax(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  double s = X(e, object, a1) + ValueOperand(e, object, a2, a3);
  double limit = HundredthsAsFloat(a4);
  SetVar(e, object, a1, limit >= 0 ? std::min(s, limit) : std::max(s, limit));
}

// The mirror of `CmdAddVarMax`: a limit of 0 or more is a floor, a negative one a ceiling. 3 minus
// 5 with a4 = 0 gives 0.
void CmdSubVarMin(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  double s = X(e, object, a1) - ValueOperand(e, object, a2, a3);
  double limit = HundredthsAsFloat(a4);
  SetVar(e, object, a1, limit >= 0 ? std::max(s, limit) : std::min(s, limit));
}

// Moves x by d toward zero from either side and stops at the limit, negated for negative x. With d
// = 3 and a4 = 100, 2 becomes 1 and -2 becomes -1. An x already nearer to zero than a positive
// limit is pushed out to it.
void CmdReduceTowardZero(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  double x = X(e, object, a1);
  double d = ValueOperand(e, object, a2, a3);
  double limit = HundredthsAsFloat(a4);
  SetVar(e, object, a1, x >= 0 ? std::max(x - d, limit) : std::min(x + d, -limit));
}

// The sign of x decides which end is tested, so a limit of 5 keeps x between -5 and 5.
void CmdClampVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  double x = X(e, object, a1);
  double limit = ValueOperand(e, object, a2, a3);
  SetVar(e, object, a1, x >= 0 ? std::min(x, limit) : std::max(x, -limit));
}

// Slot a4 is the factor and the pair a2, a3 the addend. The old a1 is read before the write, so
// repeated runs build on the previous result.
void CmdMulAddVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  double v = X(e, object, a4) * X(e, object, a1) + ValueOperand(e, object, a2, a3);
  SetVar(e, object, a1, v);
}

void CmdAbsVar(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  SetVar(e, object, a1, std::fabs(X(e, object, a2)));
}

void CmdModVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  int32_t d = TruncToInt(ValueOperand(e, object, a3, a4));
  // A divisor that truncates to 0, such as 0.5, leaves a1 untouched. Otherwise the remainder takes
  // the sign of the dividend: -7 by 3 gives -1.
  if (d == 0) return;
  int32_t n = SlotInt(e, object, a2);
  // The remainder of any number by -1 is 0; computing it could trap for the smallest int.
  SetVar(e, object, a1, d == -1 ? 0 : n % d);
}

void CmdIfEqual(Engine& e, Args o, Args a1, Args a2, Args a3, Args a4) {
  Compare(e, o, Test::Equal, true, a1, a2, a3, a4);
}
void CmdIfNotEqual(Engine& e, Args o, Args a1, Args a2, Args a3, Args a4) {
  Compare(e, o, Test::NotEqual, true, a1, a2, a3, a4);
}
// Not the exact opposite of `CmdIfGreater`, which works in hundredths: 1.504 against a literal of
// 150 fails both tests.
void CmdIfLessEqual(Engine& e, Args o, Args a1, Args a2, Args a3, Args a4) {
  Compare(e, o, Test::LessEqual, false, a1, a2, a3, a4);
}
void CmdIfGreaterEqual(Engine& e, Args o, Args a1, Args a2, Args a3, Args a4) {
  Compare(e, o, Test::GreaterEqual, false, a1, a2, a3, a4);
}
void CmdIfLess(Engine& e, Args o, Args a1, Args a2, Args a3, Args a4) {
  Compare(e, o, Test::Less, true, a1, a2, a3, a4);
}
void CmdIfGreater(Engine& e, Args o, Args a1, Args a2, Args a3, Args a4) {
  Compare(e, o, Test::Greater, true, a1, a2, a3, a4);
}

void CmdGetDigit(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  if (a2 < 0 || a2 > 10) {
    // No such digit position: the digit is 0 and lies beyond the number.
    SetVar(e, object, a3, 0.0);
    SetRetVal(e, object, 0);
    return;
  }
  // 64 bits leave room to negate the smallest int. Positions count from 0 at the units, so 472
  // with a2 = 1 gives 47 % 10 = 7.
  int64_t m = TruncToInt(X(e, object, a1));
  if (m < 0) m = -m;
  int64_t p = PowersOfTen[a2];
  SetVar(e, object, a3, double((m / p) % 10));
  // The result is 0 when the position lies past the leading digit, as for 472 with a2 = 3. The
  // test p > 1 keeps the units digit present even for the number 0.
  SetRetVal(e, object, p > m && p > 1 ? 0 : 1);
}

void CmdShiftRight(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  int32_t v = SlotInt(e, object, a1);
  // Arithmetic shift: negative values keep their sign bits.
  int32_t shifted = v >> (static_cast<uint32_t>(a2) & 31u);
  SetVar(e, object, a3 != 0 ? a3 : a1, shifted);
}

void CmdShiftLeft(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  // Shifted as unsigned so that bits can move into and past the sign bit; the mask keeps the count
  // within 0 to 31, as a 32-bit shift requires.
  uint32_t v = static_cast<uint32_t>(SlotInt(e, object, a1));
  int32_t shifted = static_cast<int32_t>(v << (static_cast<uint32_t>(a2) & 31u));
  SetVar(e, object, a3 != 0 ? a3 : a1, shifted);
}

void CmdSetOtherObjectVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  int32_t target = SlotInt(e, object, a4);
  double v = ValueOperand(e, object, a2, a3);
  SetVar(e, target, a1, v);
}

void CmdSetRandomSeed(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  int32_t seed = IntOperand(e, object, a2, a1);
  // A seed of 0 or less asks for one from the clock. The seed really used is kept in `RandomSeed`,
  // not the number asked for.
  if (seed <= 0) seed = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
  e.script.RandomSeed = seed;
  e.random.Seed(static_cast<uint32_t>(seed));
}

void CmdGotoIfInRange(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  int32_t n = SlotInt(e, object, a1);
  // The upper end is excluded, so ranges 0 to 10 and 10 to 20 can follow each other without
  // sharing a value.
  if (a2 <= n && n < a3) JumpTo(e, object, a4);
}

void CmdCallIfInRange(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  if (!IsEventObject(e, a4)) return;
  int32_t n = SlotInt(e, object, a1);
  if (a2 <= n && n < a3) CmdCallEvent(e, object, a4, 0, 0, 0);
}

void CmdCallEventIf(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  // Both events are checked before the condition is read, so a wrong number in the branch not
  // taken cancels the call too.
  if (a2 != 0 && !IsEventObject(e, a2)) return;
  if (a3 != 0 && !IsEventObject(e, a3)) return;
  int32_t event = X(e, object, a1) != 0.0 ? a2 : a3;
  if (event != 0) CmdCallEvent(e, object, event, 0, 0, 0);
}

// Sets `cRetVal` to 1 on the runs that fire: the first, another after the delay a3, then one every
// a4 + 1 runs. The counter climbs from -a3 to 0 during the delay and from 1 afterwards. With a3 =
// 3 and a4 = 1, runs 1, 4, 6 and 8 fire. Slot a1 at 0 resets the counter, so the next activity
// starts over.
void CmdRepeatCounter(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetRetVal(e, object, 0);
  if (a1 == 0) return;
  if (SlotInt(e, object, a1) == 0) {
    SetVar(e, object, a2, 0.0);
    return;
  }
  if (a2 == 0) return;
  int64_t n = SlotInt(e, object, a2);
  if (n == 0) {
    // One below the stored start, because the shared increment follows. With a3 = 0 it reaches 0
    // at once and goes straight to the repeat phase.
    n = -1 - int64_t(a3);
    SetRetVal(e, object, 1);
  }
  n += 1;
  if (n == 0 || n > int64_t(a4) + 1) {
    SetVar(e, object, a2, 1.0);
    SetRetVal(e, object, 1);
  } else {
    SetVar(e, object, a2, double(n));
  }
}
