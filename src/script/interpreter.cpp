#include "script/interpreter.h"

#include <cstdio>

#include "common/numeric.h"
#include "engine.h"
#include "objects/route.h"
#include "script/arguments.h"
#include "script/pending_seams.h"

namespace {

void ReportOnce(bool& reported, const char* what) {
  if (reported) return;
  reported = true;
  std::fprintf(stderr, "script: %s; the run was ended\n", what);
}

}  // namespace

void RunEventScript(Engine& e, int32_t object, int32_t event) {
  ScriptState& s = e.script;
  uint8_t* r = ObjectBytes(e, object);
  if (!r) return;
  if (s.CallDepth == 0) {
    s.RunLines = 0;
    s.RunAborted = false;
  } else if (s.CallDepth >= kMaxCallDepth) {
    ReportOnce(s.DepthLimitReported, "calls nested too deep");
    s.RunAborted = true;
    return;
  }
  ++s.CallDepth;
  rec::SetI32(r, rec::kLineCounter, 0);
  int32_t n = 0;
  for (;;) {
    // Lines are read when reached, so a script that rewrites its own lines runs the new ones.
    const uint8_t* ev = ObjectBytes(e, event);
    if (!ev) break;
    const uint8_t* line = ev + rec::kFirstLine + rec::kLineBytes * n;
    int32_t op = LoadI32(line);
    if (static_cast<uint32_t>(op) < static_cast<uint32_t>(kCommandCount)) {
      s.CommandTable[op](e, object, LoadI32(line + 4), LoadI32(line + 8), LoadI32(line + 12),
                         LoadI32(line + 16));
    }
    if (s.RunAborted) break;
    r = ObjectBytes(e, object);
    if (!r) break;
    int64_t next = int64_t(rec::I32(r, rec::kLineCounter)) + 1;
    rec::SetI32(r, rec::kLineCounter, next > INT32_MAX ? INT32_MAX : int32_t(next));
    if (next < 0 || next >= rec::kLines) break;
    n = int32_t(next);
    if (++s.RunLines > kMaxRunLines) {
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
  uint8_t* r = ObjectBytes(e, object);
  if (!r) return;
  int32_t event = rec::I32(r, rec::kEventObject);
  if (!IsEventObject(e, event)) return;
  if (rec::I32(r, rec::kScriptCount) == 0) ResetObject(e, object, 0, 0, 0, 0);
  if (move && (r = ObjectBytes(e, object)) && rec::I32(r, rec::kState) == kStateActive) {
    if (rec::I32(r, rec::kPathEvent) != 0) FollowRoute(e, object);
    if ((r = ObjectBytes(e, object))) {
      rec::SetF32(r, rec::kXnpos, rec::F32(r, rec::kXnpos) + rec::F32(r, rec::kXadd));
      rec::SetF32(r, rec::kYnpos, rec::F32(r, rec::kYnpos) + rec::F32(r, rec::kYadd));
      rec::SetF32(r, rec::kZnpos, rec::F32(r, rec::kZnpos) + rec::F32(r, rec::kZadd));
    }
  }
  RunEventScript(e, object, event);
  r = ObjectBytes(e, object);
  if (r && rec::I32(r, rec::kState) == kStateActive) {
    uint32_t count = static_cast<uint32_t>(rec::I32(r, rec::kScriptCount)) + 1u;
    rec::SetI32(r, rec::kScriptCount, static_cast<int32_t>(count));
  }
}

}  // namespace

void MotionScript(Engine& e, int32_t object) { RunMotion(e, object, true); }
void MotionScriptOnly(Engine& e, int32_t object) { RunMotion(e, object, false); }

void CmdCallEvent(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  int32_t event = a2 != 0 ? SlotInt(e, object, a2) : a1;
  if (!IsEventObject(e, event)) return;
  uint8_t* r = ObjectBytes(e, object);
  if (!r) return;
  int32_t kept = rec::I32(r, rec::kLineCounter);
  RunEventScript(e, object, event);
  if ((r = ObjectBytes(e, object))) rec::SetI32(r, rec::kLineCounter, kept);
}
