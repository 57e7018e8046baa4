// Sound-effect commands on the sound layer over the null output, and the numbers outside
// the scene's tables: which commands say so, with which text.
#include "script/sound_commands.h"

#include "harness/case_names.h"
#include "sound_command_fixture.h"

namespace {

constexpr const char* kAudioRange = "audio【再生】関数：範囲外のオーディオIDが指定されています。";
constexpr const char* kSoundRange = "sound【wav再生】関数：範囲外のサウンドIDが指定されています。";

TEST_F(SoundCommandTest, HandlersSitAtTheirOpcodes) {
  const std::pair<int, CommandHandler> rows[] = {
      {2, CmdAudioPlay},     {3, CmdAudioStop},   {13, CmdSoundPlay},   {94, CmdStopSound},
      {95, CmdStopMidi},     {96, CmdCdPlay},     {97, CmdStopCdAudio}, {124, CmdMidiPlay},
      {155, CmdAudioVolume}, {156, CmdAudioPan},  {157, CmdAudioPause}, {192, CmdPlaySoundEx},
      {199, CmdAudioSeek},   {200, CmdAudioSpeed}};
  for (const auto& [op, handler] : rows) EXPECT_EQ(e.script.CommandTable[op], handler) << op;
}

struct RangeCase {
  const char* title;
  const char* script;
  const char* message;  // "" for none
};
std::ostream& operator<<(std::ostream& os, const RangeCase& c) { return os << c.title; }

// The scene has one sound and one media tune; b0 holds 5.
const RangeCase kRangeCases[] = {
    {"tune play past the table", "CmdAudioPlay 1", kAudioRange},
    {"tune play below the table", "CmdAudioPlay -1 0 1", kAudioRange},
    {"tune play with the number from a slot", "CmdAudioPlay 0 b0", kAudioRange},
    {"sound play past the table", "CmdSoundPlay 1", kSoundRange},
    {"sound play below the table", "CmdSoundPlay -1 0 1", kSoundRange},
    {"sound play with the number from a slot", "CmdSoundPlay 0 b0", kSoundRange},
    {"parameter play past the table", "CmdPlaySoundEx 1 b0 b0 b0", kSoundRange},
    {"parameter play below the table", "CmdPlaySoundEx -1", kSoundRange},
    {"parameter play takes its number literally", "CmdPlaySoundEx 0 b0", ""},
    {"tune stop", "CmdAudioStop 1\nCmdAudioStop 0 b0", ""},
    {"sound stop", "CmdStopSound 1\nCmdStopSound -1\nCmdStopSound 0 b0", ""},
    {"tune volume", "CmdAudioVolume 1 0 5000\nCmdAudioVolume -1 0 5000", ""},
    {"tune pan", "CmdAudioPan 1 0 5000", ""},
    {"tune pause", "CmdAudioPause 1", ""},
    {"tune seek", "CmdAudioSeek 1 0 50", ""},
    {"tune speed", "CmdAudioSpeed 0 b0 50", ""},
};

class RangeTest : public SoundCommandTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, OnlyThePlayCommandsReportANumberOutsideTheirTable) {
  const RangeCase& c = GetParam();
  AddSound(1);
  AddMedia(3);
  Set("b0", 5);
  RunScript(c.script);
  if (*c.message) {
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, c.message);
    EXPECT_EQ(boxes()[0].kind, platform::BoxKind::Warning);
  } else {
    EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
  }
  // Nothing reached a tune layer: the one tune in range was never named.
  EXPECT_TRUE(tunes_.calls.empty()) << tunes_.calls[0];
}

INSTANTIATE_TEST_SUITE_P(SoundCommands, RangeTest, testing::ValuesIn(kRangeCases), ByTitle());

TEST_F(SoundCommandTest, RangeMessageComesAtEveryCallAndPlaysNothing) {
  int s = AddSound(1);
  RunScript("CmdSoundPlay 1\nCmdSoundPlay 1\nCmdAudioPlay 0");
  ASSERT_EQ(boxes().size(), 3u);
  EXPECT_EQ(boxes()[1].text, kSoundRange);
  EXPECT_EQ(boxes()[2].text, kAudioRange);
  EXPECT_FALSE(Voice(s, 0).IsPlaying());
}

TEST_F(SoundCommandTest, FailedSoundLoadLeavesANumberThatPlaysNothing) {
  e.scene.SoundTable.push_back(-1);
  RunScript("CmdSoundPlay 0 0 1\nCmdPlaySoundEx 0\nCmdStopSound 0");
  EXPECT_TRUE(boxes().empty());
}

// The voice about to sound gets the master volume: -10000 - trunc(sSndVol x -10000), with
// the master volume a 32-bit float (0.9 is a little less than 0.9).
struct MasterCase {
  float master;
  int32_t recorded;  // the voice's volume record
  int32_t buffer;    // what the buffer holds (a value above 0 is refused)
};

TEST_F(SoundCommandTest, SoundPlaySetsTheCurrentVoiceToTheMasterVolume) {
  const MasterCase cases[] = {
      {0.9f, -1001, -1001}, {0.5f, -5000, -5000}, {0.0f, -10000, -10000}, {1.5f, 5000, -10000}};
  int s = AddSound(1);
  for (const MasterCase& c : cases) {
    moSound::SetVolume(e, s, 0, -1);  // silent first
    e.script.sSndVol = c.master;
    RunScript("CmdSoundPlay 0");
    EXPECT_EQ(SlotOf(s).VoiceVolume[0], c.recorded) << c.master;
    EXPECT_EQ(Voice(s, 0).Volume(), c.buffer) << c.master;
    EXPECT_TRUE(Voice(s, 0).IsPlaying());
    EXPECT_FALSE(Voice(s, 0).IsLooping());
  }
}

TEST_F(SoundCommandTest, SoundPlayTakesTheVoicesInTurn) {
  int s = AddSound(3);
  moSound::SetVolume(e, s, 0, -1);
  Set("b1", 0);
  RunScript("CmdSoundPlay 0 b1");
  EXPECT_TRUE(Voice(s, 0).IsPlaying());
  EXPECT_FALSE(Voice(s, 1).IsPlaying());
  EXPECT_EQ(Voice(s, 0).Volume(), -1001);
  EXPECT_EQ(Voice(s, 1).Volume(), -10000);  // not touched before its turn
  EXPECT_EQ(SlotOf(s).CurrentVoice, 1);
  RunScript("CmdSoundPlay 0\nCmdSoundPlay 0");
  EXPECT_TRUE(Voice(s, 1).IsPlaying());
  EXPECT_TRUE(Voice(s, 2).IsPlaying());
  EXPECT_EQ(Voice(s, 2).Volume(), -1001);
  EXPECT_EQ(SlotOf(s).CurrentVoice, 0);
}

TEST_F(SoundCommandTest, LoopingSoundPlayRestartsItsOneVoiceEveryCall) {
  int s = AddSound(1);
  RunScript("CmdSoundPlay 0 0 1");
  EXPECT_TRUE(Voice(s, 0).IsLooping());
  out().RenderMs(100);
  EXPECT_GT(Voice(s, 0).CurrentPosition(), 0u);
  RunScript("CmdSoundPlay 0 0 1");
  EXPECT_EQ(Voice(s, 0).CurrentPosition(), 0u);
  EXPECT_TRUE(Voice(s, 0).IsPlaying());
}

TEST_F(SoundCommandTest, StopSoundStopsAndRewindsEveryVoice) {
  AddSound(1);
  int s = AddSound(3);
  RunScript("CmdSoundPlay 1\nCmdSoundPlay 1\nCmdSoundPlay 1");
  out().RenderMs(50);
  Set("b2", 1);
  RunScript("CmdStopSound 0 b2");
  for (int v = 0; v < 3; ++v) {
    EXPECT_FALSE(Voice(s, v).IsPlaying()) << v;
    EXPECT_EQ(Voice(s, v).CurrentPosition(), 0u) << v;
  }
}

// Volume, frequency step and pan come from the slots a2, a3, a4; a slot of 0 reads 0.
struct ParameterCase {
  const char* title;
  const char* script;
  int32_t volume, frequency, pan;
};

TEST_F(SoundCommandTest, ParameterPlaySetsTheVoiceFromItsVariables) {
  const ParameterCase cases[] = {
      {"all three", "CmdPlaySoundEx 0 b0 b1 b2", -5501, 12050, -10000},
      {"no volume slot plays silently", "CmdPlaySoundEx 0 0 b1 b2", -10000, 12050, -10000},
      {"fractions truncate", "CmdPlaySoundEx 0 f0 f1 f2", -9992, 21950, 2},
      {"no slots at all", "CmdPlaySoundEx 0", -10000, 22050, 0},
  };
  int s = AddSound(1);
  Set("b0", 5000);
  Set("b1", -100);
  Set("b2", -10000);
  Set("f0", 10.9);
  Set("f1", -1.5);
  Set("f2", 2.9);
  for (const ParameterCase& c : cases) {
    RunScript(c.script);
    EXPECT_EQ(SlotOf(s).VoiceVolume[0], c.volume) << c.title;
    EXPECT_EQ(Voice(s, 0).Volume(), c.volume) << c.title;
    EXPECT_EQ(Voice(s, 0).Frequency(), uint32_t(c.frequency)) << c.title;
    EXPECT_EQ(Voice(s, 0).Pan(), c.pan) << c.title;
    EXPECT_TRUE(Voice(s, 0).IsPlaying()) << c.title;
    EXPECT_FALSE(Voice(s, 0).IsLooping()) << c.title;
  }
}

TEST_F(SoundCommandTest, ParameterPlayOfAFreshManyVoiceSoundIsResetFirst) {
  // The first current-voice play after loading resets every voice, undoing the parameters
  // just set, and draws one number from the game's random generator.
  int s = AddSound(2);
  Set("b0", 5000);
  Set("b1", -100);
  Set("b2", 3000);
  Random before = e.random;
  RunScript("CmdPlaySoundEx 0 b0 b1 b2");
  EXPECT_EQ(Voice(s, 0).Frequency(), 22050u);
  EXPECT_EQ(Voice(s, 0).Pan(), 0);
  EXPECT_EQ(Voice(s, 0).Volume(), -1001);
  EXPECT_TRUE(Voice(s, 0).IsPlaying());
  before.Next();
  EXPECT_EQ(e.random.State(), before.State());
  // Armed no more: the next play keeps its parameters.
  RunScript("CmdPlaySoundEx 0 b0 b1 b2");
  EXPECT_EQ(Voice(s, 1).Frequency(), 12050u);
  EXPECT_EQ(Voice(s, 1).Pan(), 3000);
}

}  // namespace
