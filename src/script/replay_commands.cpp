#include "script/replay_commands.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "common/budgeted_read.h"
#include "common/bytes.h"
#include "script/arguments.h"

namespace {

using Args = int32_t;

// A recording holds its seed and its count, then as many entries as the count, an i32, says.
constexpr uint64_t kLargestReplayFile =
    replay_layout::kEntriesOffset +
    uint64_t(std::numeric_limits<int32_t>::max()) * ReplayEntry::kSize;

// The hold-counter variables the replayed inputs drive, in mask-bit order.
constexpr int32_t ScriptState::*kHoldVariables[8] = {
    &ScriptState::sCt_U,   &ScriptState::sCt_R,   &ScriptState::sCt_D,   &ScriptState::sCt_L,
    &ScriptState::sCtB1Sh, &ScriptState::sCtB2_Z, &ScriptState::sCtB3_X, &ScriptState::sCtB4_C};

// Counts step by one and wrap instead of overflowing (a replay run without an end marker
// counts down for as long as it is called).
int32_t Step(int32_t v, int32_t by) { return int32_t(uint32_t(v) + uint32_t(by)); }

}  // namespace

ReplayEntry ReplayEntry::Read(const uint8_t* b) {
  return {b[kMaskOffset], LoadI32(b + kFramesOffset)};
}

void ReplayEntry::Write(uint8_t* b) const {
  b[kMaskOffset] = Mask;
  b[1] = b[2] = b[3] = 0;
  StoreI32(b + kFramesOffset, Frames);
}

uint8_t RecordingMask(const Engine& e) {
  const ScriptState& s = e.script;
  const moSystem::JoystickState& j = e.input.JoystickStates[1];
  int32_t x = j.Axes[moSystem::kAxisX], y = j.Axes[moSystem::kAxisY];
  const bool held[8] = {s.sKArwU != 0 || y < 0,
                        s.sKArwR != 0 || x > 0,
                        s.sKArwD != 0 || y > 0,
                        s.sKArwL != 0 || x < 0,
                        s.sKeySh != 0 || j.Buttons[0] != 0,
                        s.sKey_Z != 0 || j.Buttons[1] != 0,
                        s.sKey_X != 0 || j.Buttons[2] != 0,
                        s.sKey_C != 0 || j.Buttons[3] != 0};
  uint8_t m = 0;
  for (int k = 0; k < 8; ++k)
    if (held[k]) m |= uint8_t(1u << k);
  return m;
}

std::string ReplayFileName(int32_t n) { return "record" + std::to_string(n) + ".dat"; }

void CmdRecordInput(Engine& e, Args object, Args, Args, Args, Args) {
  ReplayState& r = e.script.Replay;
  SetRetVal(e, object, 0);
  if (r.Position == ReplayState::kEnded) return;
  uint8_t m = RecordingMask(e);
  if (m != r.Buffer[size_t(r.Position)].Mask) {
    ++r.Position;
    if (r.Position >= ReplayState::kEnded) {
      r.Position = ReplayState::kEnded;  // full
      return;
    }
    r.Buffer[size_t(r.Position)].Mask = m;
  }
  ReplayEntry& current = r.Buffer[size_t(r.Position)];
  current.Frames = Step(current.Frames, 1);
  SetRetVal(e, object, 1);
}

void CmdReplayInput(Engine& e, Args object, Args, Args, Args, Args) {
  ScriptState& s = e.script;
  ReplayState& r = s.Replay;
  SetRetVal(e, object, 1);
  if (r.Position == ReplayState::kEnded) {
    SetRetVal(e, object, 0);
    return;
  }
  if (r.Buffer[size_t(r.Position)].Frames == 0) {
    ++r.Position;
    if (r.Position >= ReplayState::kEnded) {
      r.Position = ReplayState::kEnded;
      SetRetVal(e, object, 0);
      return;
    }
  }
  ReplayEntry& current = r.Buffer[size_t(r.Position)];
  if (current.Mask == ReplayEntry::kEndMask) {
    r.Position = ReplayState::kEnded;
    SetRetVal(e, object, 0);
    return;
  }
  // The replay uses the recording up: playing it again needs another load.
  current.Frames = Step(current.Frames, -1);
  for (int k = 0; k < 8; ++k)
    if (current.Mask & (1u << k)) s.ReplayInputFlags[size_t(k)] = 1;
  for (int k = 0; k < 8; ++k) {
    int32_t& counter = r.HoldCounters[size_t(k)];
    counter = s.ReplayInputFlags[size_t(k)] != 0 ? Step(counter, 1) : 0;
    s.*kHoldVariables[k] = counter;
  }
}

void CmdClearInputRecord(Engine& e, Args, Args, Args, Args, Args) {
  ReplayState& r = e.script.Replay;
  r.Position = 0;
  std::fill(r.Buffer.begin(), r.Buffer.end(), ReplayEntry{ReplayEntry::kEndMask, 0});
  r.Buffer[0] = {0, 0};
}

void CmdSaveInputRecord(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  using namespace replay_layout;
  const ReplayState& r = e.script.Replay;
  SetRetVal(e, object, 0);
  int32_t n = IntOperand(e, object, a2, a1);
  // Every entry up to the current one and the one behind it, within the buffer.
  int64_t count = std::min<int64_t>(int64_t(r.Position) + 2, ReplayState::kEntries);
  std::vector<uint8_t> bytes(kEntriesOffset + size_t(count) * ReplayEntry::kSize);
  StoreI32(bytes.data() + kSeedOffset, e.script.RandomSeed);
  StoreI32(bytes.data() + kCountOffset, int32_t(count));
  for (size_t k = 0; k < size_t(count); ++k)
    r.Buffer[k].Write(bytes.data() + kEntriesOffset + k * ReplayEntry::kSize);
  if (!e.platform.files->WriteAll(ReplayFileName(n), bytes.data(), bytes.size())) return;
  SetRetVal(e, object, 1);
}

void CmdLoadInputRecord(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  using namespace replay_layout;
  ScriptState& s = e.script;
  ReplayState& r = s.Replay;
  SetRetVal(e, object, 0);
  int32_t n = IntOperand(e, object, a2, a1);
  BudgetLease loading(e.budget);
  std::vector<uint8_t> bytes;
  // Without its seed and count the file is no recording: the buffer stays as it was, as it
  // does for a file larger than any recording.
  if (ReadWithinBudget(*e.platform.files, ReplayFileName(n), kLargestReplayFile, loading, bytes) !=
          ReadResult::Ok ||
      bytes.size() < kEntriesOffset)
    return;
  std::fill(r.Buffer.begin(), r.Buffer.end(), ReplayEntry{ReplayEntry::kEndMask, 0});
  s.RandomSeed = LoadI32(bytes.data() + kSeedOffset);
  int32_t stored = LoadI32(bytes.data() + kCountOffset);
  size_t wanted = size_t(std::clamp<int32_t>(stored, 0, ReplayState::kEntries));
  size_t present = std::min(wanted, (bytes.size() - kEntriesOffset) / ReplayEntry::kSize);
  for (size_t k = 0; k < present; ++k)
    r.Buffer[k] = ReplayEntry::Read(bytes.data() + kEntriesOffset + k * ReplayEntry::kSize);
  r.Position = 0;
  e.random.Seed(static_cast<uint32_t>(s.RandomSeed));
  // A file shorter than its count replays what it holds, but reports the loss.
  if (stored >= 0 && present == wanted) SetRetVal(e, object, 1);
}
