// The input recorder: recording, replaying, and the replay file with its random seed.
#include "script/replay_commands.h"

#include "common/bytes.h"
#include "file_command_fixture.h"
#include "harness/sparse_file.h"

namespace {

// Drives the recorder commands frame by frame and checks the buffer, the replay flags and the
// files they leave. Record adds one frame to the current run, and a change of mask opens the next
// entry. SaveFile writes the seed, the count and the entries, and LoadFile puts them back. Replay
// hands out one frame per call, so a test reads its flags before EndFrame clears them. Tests that
// replay straight from memory rewind Replay.Position themselves.
class ReplayCommands : public FileCommandFixture {
 protected:
  void Record() { CmdRecordInput(e, kRunner, 0, 0, 0, 0); }
  void Replay() { CmdReplayInput(e, kRunner, 0, 0, 0, 0); }
  void Clear() { CmdClearInputRecord(e, kRunner, 0, 0, 0, 0); }
  void SaveFile(int32_t n) { CmdSaveInputRecord(e, kRunner, n, 0, 0, 0); }
  void LoadFile(int32_t n) { CmdLoadInputRecord(e, kRunner, n, 0, 0, 0); }
  // The end of a frame: the replayed inputs last one frame.
  void EndFrame() { e.script.ReplayInputFlags.fill(0); }

  // Records frames of held keys: "10:" ten frames without input, "5:U" five with up.
  void RecordRuns(std::initializer_list<std::pair<int, const char*>> runs) {
    for (auto [frames, keys] : runs) {
      HoldKeys(keys);
      for (int f = 0; f < frames; ++f) Record();
    }
    // Keys are released here so that a later Record or RecordingMask does not see the last run's
    // keys.
    HoldKeys("");
  }
  ReplayEntry Entry(size_t k) { return e.script.Replay.Buffer[k]; }

  // The count is passed apart from the entries so that a file can claim more than it holds. The
  // seed is at byte 0, the count at 4, and entries of 8 bytes follow from 8, so three entries make
  // 32 bytes.
  static std::vector<uint8_t> ReplayFile(int32_t seed, int32_t count,
                                         std::initializer_list<ReplayEntry> entries) {
    std::vector<uint8_t> out(8 + 8 * entries.size());
    StoreI32(out.data(), seed);
    StoreI32(out.data() + 4, count);
    size_t at = 8;
    for (const ReplayEntry& entry : entries) {
      entry.Write(out.data() + at);
      at += 8;
    }
    return out;
  }
};

}  // namespace

TEST_F(ReplayCommands, TenQuietFramesThenFiveWithUpMakeAFileOfThreeEntries) {
  e.script.RandomSeed = 1234;
  Clear();
  RecordRuns({{10, ""}, {5, "U"}});
  EXPECT_EQ(RetVal(), 1);
  SaveFile(7);
  EXPECT_EQ(RetVal(), 1);
  // The count of 3 includes the end marker, which is stored as an entry of its own.
  EXPECT_EQ(ReadFile("record7.dat"),
            ReplayFile(1234, 3, {{0, 10}, {1, 5}, {ReplayEntry::kEndMask, 0}}));
}

TEST_F(ReplayCommands, ARecordingThatStartsWithInputLeavesEntryZeroEmpty) {
  Clear();
  RecordRuns({{1, "U"}});
  // Entry 0 stands for a quiet run. With up held from the first frame it stays at 0 frames, and
  // the input goes into entry 1.
  EXPECT_EQ(Entry(0), (ReplayEntry{0, 0}));
  EXPECT_EQ(Entry(1), (ReplayEntry{1, 1}));
  EXPECT_EQ(Entry(2), (ReplayEntry{ReplayEntry::kEndMask, 0}));
  // Replayed, the empty entry is passed over at once.
  e.script.Replay.Position = 0;
  Replay();
  EXPECT_EQ(RetVal(), 1);
  EXPECT_EQ(e.script.ReplayInputFlags[0], 1);
}

// Bits 0 to 3 are up, right, down and left, and bits 4 to 7 are Shift, Z, X and C. Joystick
// buttons 0 to 3 share the upper four bits, and button 4 has none. Only the sign of a stick axis
// matters: x = 5 gives 2 and x = -3 gives 8. Keys and stick are combined, so the last case makes 1
// + 4 + 8 + 32 = 45.
TEST_F(ReplayCommands, TheRecordingMaskTakesTheKeysAndJoystickOne) {
  struct Case {
    const char* keys;
    int32_t x, y;
    int button;  // logical button of joystick 1 held, -1 none
    uint8_t mask;
  } cases[] = {
      {"", 0, 0, -1, 0},
      {"U", 0, 0, -1, 1},
      {"R", 0, 0, -1, 2},
      {"D", 0, 0, -1, 4},
      {"L", 0, 0, -1, 8},
      {"S", 0, 0, -1, 16},
      {"Z", 0, 0, -1, 32},
      {"X", 0, 0, -1, 64},
      {"C", 0, 0, -1, 128},
      {"", 0, -1, -1, 1},
      {"", 5, 0, -1, 2},
      {"", 0, 9, -1, 4},
      {"", -3, 0, -1, 8},
      {"", 0, 0, 0, 16},
      {"", 0, 0, 3, 128},
      {"", 0, 0, 4, 0},
      {"UD", -1, 0, 1, 1 | 4 | 8 | 32},
  };
  for (const Case& c : cases) {
    HoldKeys(c.keys);
    Stick(1, c.x, c.y);
    Joy(1).Buttons.fill(0);
    if (c.button >= 0) Joy(1).Buttons[size_t(c.button)] = 1;
    EXPECT_EQ(RecordingMask(e), c.mask) << c.keys << " " << c.x << "," << c.y << " " << c.button;
  }
  // Replayed inputs are not recorded again, nor is another joystick.
  HoldKeys("");
  Stick(1, 0, 0);
  Joy(1).Buttons.fill(0);
  // The qualified name is needed because this class's own Replay() hides the inherited one.
  InputFixture::Replay("U1");
  Stick(2, 1, 1);
  EXPECT_EQ(RecordingMask(e), 0);
}

TEST_F(ReplayCommands, AReplayGivesBackTheRecordedFramesThenMeetsTheEnd) {
  e.script.RandomSeed = 55;
  Clear();
  RecordRuns({{10, ""}, {5, "U"}, {2, ""}});
  SaveFile(1);
  // Clearing and setting both seeds to 1 between save and load means that the 55 and the inputs
  // checked below have to come from record1.dat.
  Clear();
  e.script.RandomSeed = 1;
  e.random.Seed(1);
  LoadFile(1);
  EXPECT_EQ(RetVal(), 1);
  EXPECT_EQ(e.script.RandomSeed, 55);
  // Loading also reseeds the generator itself, not just the script's variable, so random numbers
  // repeat along with the inputs.
  EXPECT_EQ(e.random.State(), 55u);

  // Ten quiet frames, five with up counting 1 to 5, two quiet ones that count 0, then the
  // end marker and nothing more.
  std::vector<int32_t> up, counts, results;
  // The recording has 10 + 5 + 2 = 17 frames. The two extra calls, 17 and 18, meet the end marker
  // and return 0.
  for (int frame = 0; frame < 19; ++frame) {
    Replay();
    up.push_back(e.script.ReplayInputFlags[0]);
    counts.push_back(e.script.sCt_U);
    results.push_back(RetVal());
    EndFrame();
  }
  std::vector<int32_t> wantUp(19, 0), wantCounts(19, 0), wantResults(19, 1);
  for (int k = 0; k < 5; ++k) {
    wantUp[size_t(10 + k)] = 1;
    wantCounts[size_t(10 + k)] = k + 1;
  }
  wantResults[17] = wantResults[18] = 0;
  EXPECT_EQ(up, wantUp);
  EXPECT_EQ(counts, wantCounts);
  EXPECT_EQ(results, wantResults);
  EXPECT_EQ(e.script.Replay.Position, ReplayState::kEnded);
}

// The recording starts with input, so entry 0 is empty and the first Replay already yields up.
// Each input then lasts two frames, and its counter must read 1 and 2 while the other seven read
// 0.
TEST_F(ReplayCommands, EveryReplayedInputDrivesItsHoldCounter) {
  Clear();
  // Each input in turn: up, right, down, left, Shift, Z, X, C.
  RecordRuns({{2, "U"}, {2, "R"}, {2, "D"}, {2, "L"}, {2, "S"}, {2, "Z"}, {2, "X"}, {2, "C"}});
  e.script.Replay.Position = 0;
  // The order follows the mask bits, so one index serves both the counter and its ReplayInputFlags
  // element.
  int32_t ScriptState::*counters[8] = {
      &ScriptState::sCt_U,   &ScriptState::sCt_R,   &ScriptState::sCt_D,   &ScriptState::sCt_L,
      &ScriptState::sCtB1Sh, &ScriptState::sCtB2_Z, &ScriptState::sCtB3_X, &ScriptState::sCtB4_C};
  for (int input = 0; input < 8; ++input) {
    for (int32_t frame = 1; frame <= 2; ++frame) {
      // On the second frame of up, sCt_U goes in as 99 and must come out as 2, not 100.
      e.script.sCt_U = e.script.sCtB4_C = 99;  // what the keys counted is replaced
      Replay();
      for (int k = 0; k < 8; ++k)
        EXPECT_EQ(e.script.*counters[k], k == input ? frame : 0) << input << " " << k;
      EXPECT_EQ(e.script.ReplayInputFlags[size_t(input)], 1);
      EndFrame();
    }
  }
}

TEST_F(ReplayCommands, WithoutALoadOrAClearAReplayRunsOnWithoutInput) {
  for (int frame = 0; frame < 5; ++frame) {
    Replay();
    EXPECT_EQ(RetVal(), 1);
    EXPECT_EQ(e.script.ReplayInputFlags, (std::array<int32_t, 8>{}));
  }
  EXPECT_EQ(e.script.Replay.Position, 1);
  // The frames are counted down in the buffer entry itself. Five calls take entry 1 from 0 to -5,
  // and a count below zero does not end the entry, so Position stays at 1.
  EXPECT_EQ(Entry(1).Frames, -5);
}

TEST_F(ReplayCommands, AFullRecordingStopsAndIsWrittenWhole) {
  Clear();
  // Placing the recorder on the last entry saves recording 65534 changes of input. Pressing up
  // then needs a new entry, and as there is none left, recording ends with 0.
  e.script.Replay.Position = ReplayState::kEntries - 1;
  e.script.Replay.Buffer[size_t(ReplayState::kEntries - 1)] = {0, 3};
  RecordRuns({{1, "U"}});
  EXPECT_EQ(RetVal(), 0);
  EXPECT_EQ(e.script.Replay.Position, ReplayState::kEnded);
  RecordRuns({{1, ""}});
  EXPECT_EQ(RetVal(), 0);
  SaveFile(2);
  std::vector<uint8_t> f = ReadFile("record2.dat");
  ASSERT_EQ(f.size(), 8u + 8u * 65535u);
  EXPECT_EQ(LoadI32(f.data() + 4), 65535);
  // The last entry written is the quiet run of 3 frames, so a full recording is saved without an
  // end marker.
  EXPECT_EQ(ReplayEntry::Read(f.data() + f.size() - 8), (ReplayEntry{0, 3}));
}

TEST_F(ReplayCommands, TheFileNumberComesFromTheSlotWhenOneIsGiven) {
  Clear();
  // A slot argument that is not 0 replaces the plain number: b0 holds -3, so the 9 is ignored, and
  // the sign goes into the file name.
  Set("b0", -3);
  CmdSaveInputRecord(e, kRunner, 9, Slot("b0"), 0, 0);
  EXPECT_TRUE(std::filesystem::exists(Path("record-3.dat")));
  EXPECT_FALSE(std::filesystem::exists(Path("record9.dat")));
  CmdLoadInputRecord(e, kRunner, 9, Slot("b0"), 0, 0);
  EXPECT_EQ(RetVal(), 1);
}

TEST_F(ReplayCommands, LoadingKeepsEverythingWhenTheFileIsMissingAndReportsAShortOne) {
  Clear();
  RecordRuns({{4, "R"}});
  e.script.RandomSeed = 9;
  std::vector<ReplayEntry> kept(e.script.Replay.Buffer.begin(), e.script.Replay.Buffer.begin() + 4);
  struct Case {
    const char* what;
    bool write;
    std::vector<uint8_t> file;
    uint64_t holeTo = 0;  // the file goes on with a hole to this size
  } cases[] = {
      {"missing", false, {}},
      {"no count", true, {1, 0, 0, 0, 2, 0}},
      {"a recording, then a hole to 64 GB", true, ReplayFile(77, 3, {{2, 6}}), kSparseGigabytes64},
      {"one byte beyond the most entries a count can give", true, ReplayFile(77, 3, {{2, 6}}),
       8 + 8 * uint64_t(INT32_MAX) + 1},
  };
  // The missing case has to come first, because the loop does not delete record5.dat between
  // cases. The "no count" file has a whole seed but only two of the count's four bytes. The
  // largest size a count can describe is 8 + 8 * 2147483647 = 17179869184 bytes, and the last case
  // is one byte longer.
  for (const Case& c : cases) {
    if (c.holeTo)
      ASSERT_TRUE(WriteSparseFile(Path("record5.dat"), c.holeTo, c.file)) << c.what;
    else if (c.write)
      WriteFile("record5.dat", c.file);
    LoadFile(5);
    EXPECT_EQ(RetVal(), 0) << c.what;
    EXPECT_EQ(e.script.RandomSeed, 9) << c.what;
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), e.script.Replay.Buffer.begin())) << c.what;
  }

  // A file shorter than its count: what it holds is loaded, the rest ends the recording.
  WriteFile("record5.dat", ReplayFile(77, 3, {{2, 6}}));
  LoadFile(5);
  // A result of 0 does not mean that nothing changed: here the seed and the one whole entry are
  // taken over, unlike in the cases above.
  EXPECT_EQ(RetVal(), 0);
  EXPECT_EQ(e.script.RandomSeed, 77);
  EXPECT_EQ(Entry(0), (ReplayEntry{2, 6}));
  EXPECT_EQ(Entry(1), (ReplayEntry{ReplayEntry::kEndMask, 0}));
  EXPECT_EQ(e.script.Replay.Position, 0);

  // A count beyond the buffer reads what fits.
  std::vector<uint8_t> big = ReplayFile(3, 70000, {});
  // The file holds 65536 entries, fewer than the 70000 claimed but one more than the buffer takes.
  // The result is still 1, because the buffer could be filled.
  big.resize(8 + 8 * 65536, 0);
  WriteFile("record5.dat", big);
  LoadFile(5);
  EXPECT_EQ(RetVal(), 1);
  EXPECT_EQ(Entry(65534), (ReplayEntry{0, 0}));
}
