/*
 * Runs an event object's lines on behalf of a running object, dispatching each opcode through
 * `CommandTable`. The running object's `LineCounter` is the program counter, read back after each
 * handler. The motion routines prepare the object and then run its event, while CmdCallEvent
 * re-enters the same loop for a subroutine. `CallDepth`, `RunLines` and `RunAborted` are shared by
 * nested runs, so a limit hit in one ends the whole chain.
 */
#include "script/interpreter.h"

#include <cstdio>

#include "engine.h"
#include "objects/routes.h"
#include "script/arguments.h"

namespace {

void ReportOnce(bool& reported, const char* what) {
  if (reported) return;
  reported = true;
  std::fprintf(stderr, "script: %s; the run was ended\n", what);
}

}  // namespace

void RunEventScript(Engine& e, int32_t object, int32_t event) {
  ScriptState& s = e.script;
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  if (s.CallDepth == 0) {
    // Only the outermost run resets these, so the lines of called events count towards one limit.
    s.RunLines = 0;
    s.RunAborted = false;
  } else if (s.CallDepth >= kMaxCallDepth) {
    ReportOnce(s.DepthLimitReported, "calls nested too deep");
    // The depth was not raised yet, so there is nothing to undo; each enclosing loop sees the flag
    // once its handler returns, and stops.
    s.RunAborted = true;
    return;
  }
  ++s.CallDepth;
  r->Set(field::LineCounter, 0);
  int32_t n = 0;
  for (;;) {
    // Lines are read when reached, so a script that rewrites its own lines runs the new ones.
    const ObjectRecord* ev = e.objects.At(event);
    if (!ev) break;
    const uint8_t* line = ev->bytes.data() + field::kScriptLine0 + field::kScriptLineSize * n;
    // Cast to unsigned for the bound check, a negative opcode becomes huge and fails it: -1 turns
    // into 4294967295.
    int32_t op = LoadI32(line);
    // An opcode outside the table does nothing.
    CommandHandler handler =
        static_cast<uint32_t>(op) < uint32_t(kCommandCount) ? s.CommandTable[size_t(op)] : nullptr;
    if (handler)
      handler(e, object, LoadI32(line + 4), LoadI32(line + 8), LoadI32(line + 12),
              LoadI32(line + 16));
    ++s.LinesRun;
    if (s.RunAborted) break;
    r = e.objects.At(object);
    if (!r) break;
    int64_t next = int64_t(r->Get(field::LineCounter)) + 1;
    r->Set(field::LineCounter, next > INT32_MAX ? INT32_MAX : int32_t(next));
    if (next < 0 || next >= int64_t(field::kScriptLines)) break;
    n = int32_t(next);
    // Counts moves to a next line, so a straight run through all 50 lines adds 49.
    if (++s.RunLines > s.MaxRunLines) {
      ReportOnce(s.LineLimitReported, "too many lines in one run");
      s.RunAborted = true;
      break;
    }
  }
  --s.CallDepth;
  if (s.CallDepth == 0) s.RunAborted = false;
}

namespace {

// Steps shared by both motion routines; `move` adds the route and the velocity.
void RunMotion(Engine& e, int32_t object, bool move) {
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  int32_t event = r->Get(field::EventObject);
  if (!IsEventObject(e, event)) return;
  if (r->Get(field::cScrCnt) == 0) ResetObject(e.objects, object);
  if (move && (r = e.objects.At(object)) && r->State() == kStateActive) {
    if (r->Get(field::cPthEvt) != 0) FollowRoute(e, object);
    if ((r = e.objects.At(object))) {
      // Velocity is applied before the script runs, so a speed the script sets here takes effect
      // on the next frame.
      r->Set(field::cXnpos, r->Get(field::cXnpos) + r->Get(field::cXadd));
      r->Set(field::cYnpos, r->Get(field::cYnpos) + r->Get(field::cYadd));
      r->Set(field::cZnpos, r->Get(field::cZnpos) + r->Get(field::cZadd));
    }
  }
  RunEventScript(e, object, event);
  r = e.objects.At(object);
  if (r && r->State() == kStateActive) {
    // Added as unsigned, so the count wraps instead of overflowing.
    uint32_t count = static_cast<uint32_t>(r->Get(field::cScrCnt)) + 1u;
    r->Set(field::cScrCnt, static_cast<int32_t>(count));
  }
}

}  // namespace

void MotionScript(Engine& e, int32_t object) { RunMotion(e, object, true); }
void MotionScriptOnly(Engine& e, int32_t object) { RunMotion(e, object, false); }

void CmdCallEvent(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  int32_t event = a2 != 0 ? SlotInt(e, object, a2) : a1;
  if (!IsEventObject(e, event)) return;
  ObjectRecord* r = e.objects.At(object);
  if (!r) return;
  int32_t kept = r->Get(field::LineCounter);
  RunEventScript(e, object, event);
  if ((r = e.objects.At(object))) r->Set(field::LineCounter, kept);
}
