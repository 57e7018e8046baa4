// A game recorded through the whole player and played back from its replay file: the
// replayed run moves its sprite and draws its random numbers exactly as the recorded one.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness/harness.h"

namespace {

// Object 0 is a sprite running event 1. g0 = 0 records (clear, seed 777, record every
// frame); g0 = 1 plays record1.dat back. Either way the sprite moves by the combined input,
// g1 gathers random numbers and g2 counts the frames; from frame 20 on the recording run
// writes record1.dat.
const char* const kGame = R"(
record 0 10000 replay
record 0 10100 320
record 0 10110 240
scene 1
  events one.evt

eventdata one.evt
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 1
    EventObject 1
    cInitX 100
    cInitY 100
  object
    script
      CmdFirstRunBranch 0 6
      CmdIfVarNonZero g0 5
      CmdClearInputRecord
      CmdSetRandomSeed 777
      CmdGoto 6
      CmdLoadInputRecord 1
      CmdIfVarNonZero g0 9
      CmdRecordInput
      CmdGoto 10
      CmdReplayInput
      CmdMoveByInput4 200
      CmdAddRandomVar g1 0 10000
      CmdAddVar g2 0 100
      CmdGotoIfInRange g2 0 20 16
      CmdIfVarNonZero g0 16
      CmdSaveInputRecord 1
      CmdEndScript
    end
end
)";

constexpr uint32_t kKeyUp = 0xC8, kKeyRight = 0xCD, kKeyLeft = 0xCB;

struct Frame {
  float x, y;
  int32_t random, frames;
  bool operator==(const Frame&) const = default;
};

gamedata::Game Game() {
  gamedata::Game g;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(kGame, ".", g, &error)) << error;
  return g;
}

Frame Sample(Engine& e) {
  const ObjectRecord& r = *e.objects.At(0);
  return {r.Get(field::cXnpos), r.Get(field::cYnpos), e.script.GlobalVars[1],
          e.script.GlobalVars[2]};
}

}  // namespace

TEST(ReplayGame, APlayedBackRecordingRepeatsTheRecordedRun) {
  Harness recording(Game());
  ASSERT_TRUE(recording.StartRunning("-wm window"));
  auto& keys = recording.platform().nullInput().keyboard;
  std::vector<Frame> recorded;
  for (int frame = 0; frame < 24; ++frame) {
    if (frame == 3) keys.Press(kKeyRight);
    if (frame == 8) keys.Press(kKeyUp);
    if (frame == 11) keys.Release(kKeyRight);
    if (frame == 14) keys.Release(kKeyUp);
    if (frame == 16) keys.Press(kKeyLeft);
    if (frame == 18) keys.Release(kKeyLeft);
    recording.Turn();
    recorded.push_back(Sample(recording.engine()));
  }
  ASSERT_TRUE(std::filesystem::exists(recording.folder() / "record1.dat"));
  // The sprite went right, up and left while the keys were held.
  EXPECT_GT(recorded[12].x, recorded[2].x);
  EXPECT_LT(recorded[15].y, recorded[7].y);
  EXPECT_LT(recorded[19].x, recorded[15].x);

  Harness playback(Game());
  std::filesystem::copy_file(recording.folder() / "record1.dat", playback.folder() / "record1.dat");
  ASSERT_TRUE(playback.StartRunning("-wm window"));
  playback.engine().script.GlobalVars[0] = 1;
  playback.engine().random.Seed(12345);  // the replay file brings its own seed
  for (int frame = 0; frame < 20; ++frame) {
    playback.Turn();
    Frame got = Sample(playback.engine());
    Frame want = recorded[size_t(frame)];
    EXPECT_EQ(got, want) << "frame " << frame << ": at " << got.x << "," << got.y << " instead of "
                         << want.x << "," << want.y;
  }
}
