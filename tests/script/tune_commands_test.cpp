// Tune commands: the calls each one makes per tune type (media players, pxtone tunes, Ogg
// streams), the scale of every value, the MIDI and CD-audio commands, and the pxtone load
// failure reported once per play kind.
#include <cmath>
#include <filesystem>

#include "harness/case_names.h"
#include "media/sound/ogg_file.h"
#include "sound_command_fixture.h"

namespace {

using Calls = std::vector<std::string>;
using Vars = std::vector<std::pair<const char*, double>>;

// `start` is written to the script variables before `script` runs. `calls` is the whole expected
// log in order, so an empty list asserts that the commands reached nothing.
struct CallCase {
  const char* title;
  Vars start;
  const char* script;
  Calls calls;
};
// Lets the test framework print the title of a failing case instead of the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const CallCase& c) { return os << c.title; }

// Tune 0 is media player 5, tune 1 a record of no known type, tune 2 an Ogg record whose
// load failed (slot -1, no stream).
const CallCase kMediaCases[] = {
    {"play", {}, "CmdAudioPlay 0 0 0", {"MediaPlay 5 -9999"}},
    {"play looping", {}, "CmdAudioPlay 0 0 1", {"MediaPlayLoop 5 -9999"}},
    {"number from a slot", {{"b3", 0}}, "CmdAudioPlay 9 b3 2", {"MediaPlayLoop 5 -9999"}},
    {"stop", {}, "CmdAudioStop 0", {"MediaStop 5 -9999"}},
    {"volume literal", {}, "CmdAudioVolume 0 0 7000", {"MediaSetVolume 5 7000 -9999"}},
    {"volume above the scale is passed on",
     {},
     "CmdAudioVolume 0 0 20000",
     {"MediaSetVolume 5 20000 -9999"}},
    {"volume from a slot, not scaled",
     {{"f0", 123.9}},
     "CmdAudioVolume 0 0 1 f0",
     {"MediaSetVolume 5 123 -9999"}},
    {"balance literal", {}, "CmdAudioPan 0 0 -2500", {"MediaSetBalance 5 -2500 -9999"}},
    {"balance from a slot, not scaled",
     {{"f0", -3.7}},
     "CmdAudioPan 0 0 1 f0",
     {"MediaSetBalance 5 -3 -9999"}},
    {"pause twice toggles twice",
     {},
     "CmdAudioPause 0\nCmdAudioPause 0",
     {"MediaTogglePause 5 -9999", "MediaTogglePause 5 -9999"}},
    {"seek literal in ten-thousandths", {}, "CmdAudioSeek 0 0 50", {"MediaSeek 5 50 -9999"}},
    {"seek from a slot in hundredths",
     {{"f0", 50}},
     "CmdAudioSeek 0 0 1 f0",
     {"MediaSeek 5 5000 -9999"}},
    {"seek from a slot truncates after scaling",
     {{"f0", 0.5}},
     "CmdAudioSeek 0 0 1 f0",
     {"MediaSeek 5 50 -9999"}},
    {"rate literal", {}, "CmdAudioSpeed 0 0 0", {"MediaSetRate 5 0 -9999"}},
    {"rate from a slot in hundredths",
     {{"f0", 1.5}},
     "CmdAudioSpeed 0 0 1 f0",
     {"MediaSetRate 5 150 -9999"}},
    {"a record of no known type does nothing",
     {},
     "CmdAudioPlay 1 0 1\nCmdAudioStop 1\nCmdAudioVolume 1 0 9\nCmdAudioPan 1 0 9\n"
     "CmdAudioPause 1\nCmdAudioSeek 1 0 9\nCmdAudioSpeed 1 0 9",
     {}},
    {"an Ogg record whose load failed does nothing",
     {},
     "CmdAudioPlay 2 0 1\nCmdAudioStop 2\nCmdAudioVolume 2 0 9\nCmdAudioPan 2 0 9\n"
     "CmdAudioPause 2\nCmdAudioSeek 2 0 9\nCmdAudioSpeed 2 0 9",
     {}},
    {"MIDI tune by number", {}, "CmdMidiPlay 7 0 1", {"PlayMidi music7.mid 1"}},
    {"MIDI tune from a slot", {{"b0", 12.5}}, "CmdMidiPlay 0 b0", {"PlayMidi music12.mid 0"}},
    {"MIDI stop", {}, "CmdStopMidi", {"StopMidi"}},
};

// Each row runs as its own test with a fresh fixture, so variables and tunes set by one row cannot
// leak into the next, unlike in the looped tables further down.
class MediaCallTest : public SoundCommandTest, public testing::WithParamInterface<CallCase> {};

TEST_P(MediaCallTest, CallsTheLayerWithItsScale) {
  const CallCase& c = GetParam();
  // The order of these three additions fixes the tune numbers the scripts use: 0 for the media
  // player, 1 for the unknown type, 2 for the Ogg record. Another tune must be added after them.
  AddMedia(5);
  AddTune(0, "other.xyz");
  // The type is a known one, so this case shows that the commands look at the slot as well as the
  // type before acting.
  AddTune(kAudioOgg, "gone.ogg").SoundSlot = -1;
  for (const auto& [name, value] : c.start) Set(name, value);
  RunScript(c.script);
  // The complete log is compared, so an extra call or a changed order fails as well as a missing
  // one.
  EXPECT_EQ(tunes_.calls, c.calls);
  EXPECT_TRUE(boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(TuneCommands, MediaCallTest, testing::ValuesIn(kMediaCases), ByTitle());

// CD audio: the disc is played only when MCI says it is present and ready.
struct CdCase {
  const char* title;
  // Null leaves the question without an entry in `mciAnswers`, as when no drive replies; "false"
  // is a real answer. Both must keep the disc from playing.
  const char* present;
  const char* ready;
  bool open;
  const char* script;
  Calls calls;
};

// The two questions are asked in turn and the first unfavourable answer ends the command. With no
// disc the log therefore stops after "media present", and "ready" is never asked. The "mci "
// prefix belongs to the log; the keys of `mciAnswers` do not carry it.
TEST_F(SoundCommandTest, CdCommandsAskMciFirst) {
  const CdCase cases[] = {
      {"present and ready",
       "true",
       "true",
       false,
       "CmdCdPlay 3",
       {"mci status cdaudio media present", "mci status cdaudio ready", "ReadCdTracks",
        "PlayCdTrack 3"}},
      {"track from a slot",
       "true",
       "true",
       false,
       "CmdCdPlay 0 b0",
       {"mci status cdaudio media present", "mci status cdaudio ready", "ReadCdTracks",
        "PlayCdTrack 4"}},
      {"no disc", "false", "true", false, "CmdCdPlay 3", {"mci status cdaudio media present"}},
      {"not ready",
       "true",
       "false",
       false,
       "CmdCdPlay 3",
       {"mci status cdaudio media present", "mci status cdaudio ready"}},
      {"no drive answers",
       nullptr,
       nullptr,
       false,
       "CmdCdPlay 3",
       {"mci status cdaudio media present"}},
      {"stop while open",
       nullptr,
       nullptr,
       true,
       "CmdStopCdAudio",
       {"mci stop cdaudio", "mci close cdaudio", "MarkCdAudioClosed"}},
      {"stop while closed", nullptr, nullptr, false, "CmdStopCdAudio", {}},
  };
  // Truncated to track 4 in the row that takes its track from a slot.
  Set("b0", 4.7);
  for (const CdCase& c : cases) {
    tunes_.calls.clear();
    // A null field below assigns nothing, so without this clear a "true" from an earlier row would
    // still answer for the rows that expect silence.
    tunes_.mciAnswers.clear();
    if (c.present) tunes_.mciAnswers["status cdaudio media present"] = c.present;
    if (c.ready) tunes_.mciAnswers["status cdaudio ready"] = c.ready;
    tunes_.cdOpen = c.open;
    RunScript(c.script);
    EXPECT_EQ(tunes_.calls, c.calls) << c.title;
  }
  EXPECT_TRUE(boxes().empty());
}

// pxtone tunes: tune 0 names "tune.ptcop" in the game folder.
class PxtoneTest : public SoundCommandTest {
 protected:
  // The file has to exist because the name is resolved in the game folder before the library sees
  // it. Its three bytes are no real tune: the tests force a failed load through `loadResult`, not
  // through the content.
  PxtoneTest() {
    WriteFile("tune.ptcop", {1, 2, 3});
    AddTune(kAudioPxtone, "tune.ptcop");
    BindFakePxtone(e, px_);
  }
  // Tests steer the library through this object's result fields and read what the commands did
  // from its `calls`.
  FakePxtone px_;
};

struct PxtoneCase {
  const char* title;
  // What the library answers when asked whether a tune is streaming. With 0 a play command goes on
  // to release, load and start; with 1 it ends after the question.
  int streaming;
  Vars start;
  const char* script;
  Calls calls;
};

// Script volumes run from 0 to 10000 and reach the library as 0 to 1: 5000 gives 0.5, 20000 is
// held at 1, and 2500.9 from a slot is first cut to 2500, giving 0.25. The log prints 17
// significant digits, enough to tell neighbouring doubles apart, so the row for volume 3 fails if
// the division is rewritten as a multiplication.
TEST_F(PxtoneTest, CallsTheLibraryWithItsScale) {
  const PxtoneCase cases[] = {
      {"play once",
       0,
       {},
       "CmdAudioPlay 0",
       {"IsStreaming", "Release", "Load tune.ptcop", "SetLoop 0", "Start 0 0"}},
      {"play looping",
       0,
       {},
       "CmdAudioPlay 0 0 1",
       {"IsStreaming", "Release", "Load tune.ptcop", "SetLoop 1", "Start 0 0"}},
      {"play while a tune streams", 1, {}, "CmdAudioPlay 0 0 1", {"IsStreaming"}},
      {"stop", 1, {}, "CmdAudioStop 0", {"Stop"}},
      {"volume", 1, {}, "CmdAudioVolume 0 0 5000", {"SetVolume 0.5"}},
      // The volume is divided by 10000, which is not the same as multiplying by 0.0001.
      {"volume 1234", 1, {}, "CmdAudioVolume 0 0 1234", {"SetVolume 0.1234"}},
      {"volume 3", 1, {}, "CmdAudioVolume 0 0 3", {"SetVolume 0.00029999999999999997"}},
      {"volume at the top of the scale", 1, {}, "CmdAudioVolume 0 0 10000", {"SetVolume 1"}},
      {"volume above the scale", 1, {}, "CmdAudioVolume 0 0 20000", {"SetVolume 1"}},
      {"volume from a slot", 1, {{"f0", 2500.9}}, "CmdAudioVolume 0 0 1 f0", {"SetVolume 0.25"}},
      {"volume 4321 from a slot",
       1,
       {{"f0", 4321}},
       "CmdAudioVolume 0 0 1 f0",
       {"SetVolume 0.43209999999999998"}},
      {"no pan", 1, {}, "CmdAudioPan 0 0 5000", {}},
      {"pause stops", 1, {}, "CmdAudioPause 0", {"Stop"}},
      {"seek literal", 1, {}, "CmdAudioSeek 0 0 300", {"Start 300 0"}},
      {"seek from a slot, not scaled", 1, {{"f0", 12.9}}, "CmdAudioSeek 0 0 1 f0", {"Start 12 0"}},
      {"no rate", 1, {}, "CmdAudioSpeed 0 0 300", {}},
  };
  for (const PxtoneCase& c : cases) {
    // One fixture serves all rows, so the log is emptied before each. Variables carry over, which
    // is why each row that reads `f0` sets it itself.
    px_.calls.clear();
    px_.streaming = c.streaming;
    for (const auto& [name, value] : c.start) Set(name, value);
    RunScript(c.script);
    EXPECT_EQ(px_.calls, c.calls) << c.title;
  }
  EXPECT_TRUE(boxes().empty());
  // A pxtone record must not reach the media player calls as well.
  EXPECT_TRUE(tunes_.calls.empty());
}

// A script may issue the play command again and again. While the library reports a running tune,
// each play costs one question and nothing else; once it reports 0, the same command loads the
// file anew and starts from position 0.
TEST_F(PxtoneTest, PlayRestartsOnlyAfterTheTuneHasEnded) {
  px_.streaming = 0;
  RunScript("CmdAudioPlay 0 0 0");
  px_.streaming = 1;
  px_.calls.clear();
  RunScript("CmdAudioPlay 0 0 0\nCmdAudioPlay 0 0 0");
  EXPECT_EQ(px_.calls, (Calls{"IsStreaming", "IsStreaming"}));
  px_.streaming = 0;
  px_.calls.clear();
  RunScript("CmdAudioPlay 0 0 0");
  EXPECT_EQ(px_.calls,
            (Calls{"IsStreaming", "Release", "Load tune.ptcop", "SetLoop 0", "Start 0 0"}));
}

// The value 42 comes from the library's stop call, which pause uses for pxtone tunes, and lands in
// `cRetVal` of the object whose script is running.
TEST_F(PxtoneTest, PauseWritesTheStopResultToTheRunningObject) {
  px_.stopResult = 42;
  RunScript("CmdAudioPause 0");
  EXPECT_EQ(Obj(kRunner).Get(field::cRetVal), 42);
}

// Play once and play looping each have their own "already reported" memory. Two failures of kind 0
// give one box, two of kind 1 add a second, and the final play of kind 0 stays silent, so the
// total is two.
TEST_F(PxtoneTest, LoadFailureIsReportedOncePerPlayKind) {
  px_.loadResult = 0;
  px_.lastError = "\x83\x65\x83\x58\x83\x67";  // CP932 text
  RunScript("CmdAudioPlay 0 0 0\nCmdAudioPlay 0 0 0");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "audio【再生】関数: pxtone: テスト");
  EXPECT_EQ(boxes()[0].kind, platform::BoxKind::Warning);
  // No tune is set up after a failed load.
  EXPECT_EQ(px_.calls.back(), "Load tune.ptcop");
  // Kind 0 comes last on purpose: reporting kind 1 must not re-arm the warning for kind 0.
  RunScript("CmdAudioPlay 0 0 1\nCmdAudioPlay 0 0 1\nCmdAudioPlay 0 0 0");
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].text, "audio【再生】関数: pxtone: テスト");
}

// The limit of 512 applies to the library's text alone: of 600 characters 512 remain, and the
// fixed prefix is added on top.
TEST_F(PxtoneTest, LongErrorTextIsCut) {
  px_.loadResult = 0;
  std::string error(600, 'x');
  px_.lastError = error.c_str();
  RunScript("CmdAudioPlay 0");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "audio【再生】関数: pxtone: " + std::string(512, 'x'));
}

TEST_F(PxtoneTest, NameOutsideTheGameFolderIsNeverHandedToTheLibrary) {
  // Replaces the name stored by the fixture with one that climbs out of the folder.
  e.scene.AudioTable[0].Name = "..\\..\\etc\\tune.ptcop";
  RunScript("CmdAudioPlay 0");
  // The old tune is released before the name is checked, so `Release` appears but no `Load`
  // follows.
  EXPECT_EQ(px_.calls, (Calls{"IsStreaming", "Release"}));
  EXPECT_EQ(boxes().size(), 1u);  // reported as a tune that does not load
}

TEST_F(PxtoneTest, UnboundLibraryIsSkippedSilently) {
  // Undoes the binding made in the constructor. The commands must notice the empty entry points
  // before calling through them, and must show no warning.
  e.shell.pxtone = PxtoneApi{};
  RunScript(
      "CmdAudioPlay 0 0 1\nCmdAudioStop 0\nCmdAudioVolume 0 0 9\nCmdAudioPause 0\n"
      "CmdAudioSeek 0 0 9");
  EXPECT_TRUE(px_.calls.empty());
  EXPECT_TRUE(boxes().empty());
}

// An Ogg record plays through the stream layer on the null output at the file's own rate.
const std::filesystem::path kOggFile =
    "/usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga";

// Runs while the fixture is being constructed, too early to skip a test. A missing file therefore
// yields 44100, and `SetUp` does the skipping.
uint32_t FileRate() {
  moSound::OggFile ogg;
  return ogg.Open(kOggFile) ? ogg.Rate() : 44100;
}

class OggTuneTest : public SoundCommandTest {
 protected:
  // With output and file at the same rate no resampling takes place, so the mixed samples can be
  // compared with the decoded ones for exact equality.
  OggTuneTest() : SoundCommandTest(FileRate()) {}

  void SetUp() override {
    moSound::OggFile ogg;
    if (!ogg.Open(kOggFile)) GTEST_SKIP() << kOggFile << " is not installed";
    channels_ = ogg.Channels();
    rate_ = ogg.Rate();
    std::vector<uint8_t> chunk(4096);
    // Samples are 16-bit and interleaved by channel; the inner condition leaves out an odd last
    // byte.
    for (long n; (n = ogg.Read(chunk.data(), 4096)) > 0;)
      for (long i = 0; i + 1 < n; i += 2) decoded_.push_back(LoadI16(&chunk[size_t(i)]));
    // The longest stretch compared with the file is 150 frames, or 2.5 s, so three seconds keep
    // the end of the tune out of the tests.
    if (decoded_.size() / size_t(channels_) < size_t(rate_) * 3) GTEST_SKIP() << "too short";
    std::filesystem::copy_file(kOggFile, dir_.path() / "tune.ogg");
    AudioRecord& a = AddTune(kAudioOgg, "tune.ogg");
    // The play commands find the stream through the slot number in the record, so it must be
    // stored before a script runs.
    a.SoundSlot = moSound::LoadObjectOgg(e, a.Name, a.Stream, 1);
    ASSERT_GE(a.SoundSlot, 0);
    slot_ = a.SoundSlot;
  }
  // The left channel of the mixed output against the file's first channel.
  int16_t Decoded(size_t frame) const {
    // Past the end of the file the reference is silence.
    size_t i = frame * size_t(channels_);
    return i < decoded_.size() ? decoded_[i] : 0;
  }
  // Runs `script` once per frame, 60 frames a second, rendering 1/60 s after each; the
  // left channel of the output.
  std::vector<int16_t> EveryFrame(const std::string& script, int frames) {
    Script(kEvent, script);
    std::vector<int16_t> left;
    for (int k = 0; k < frames; ++k) {
      Run();
      // Subtracting rounded running totals keeps the rounding from piling up. At 22050 Hz the
      // steps alternate between 367 and 368, and 60 of them add up to exactly one second.
      Render(uint32_t(uint64_t(k + 1) * rate_ / 60 - uint64_t(k) * rate_ / 60), left);
    }
    return left;
  }
  void Render(uint32_t frames, std::vector<int16_t>& left) {
    std::vector<int16_t> mix = out().Render(frames);
    // The mix is interleaved stereo; even positions hold the left channel.
    for (size_t i = 0; i < mix.size(); i += 2) left.push_back(mix[i]);
  }
  // The first frame where `got` differs from the file from frame `from` on, or -1.
  long FirstMismatch(const std::vector<int16_t>& got, size_t from) const {
    // The result counts from the start of `got`, not from the start of the file.
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != Decoded(from + i)) return long(i);
    return -1;
  }

  int channels_ = 1;
  uint32_t rate_ = 44100;
  std::vector<int16_t> decoded_;
  int slot_ = -1;
};

// With a single play command nothing feeds the stream afterwards, so its one second of sound
// loops: frame `rate_` equals frame 0.
TEST_F(OggTuneTest, PlayedOnceTheFirstSecondRepeats) {
  RunScript("CmdAudioPlay 0 0 1");
  std::vector<int16_t> left;
  Render(rate_ * 3, left);
  std::vector<int16_t> first(left.begin(), left.begin() + rate_);
  // Checked against the file first, since plain silence would also pass the repetition test below.
  EXPECT_EQ(FirstMismatch(first, 0), -1);
  for (uint32_t i = rate_; i < 3 * rate_; ++i)
    ASSERT_EQ(left[i], left[i % rate_]) << "at frame " << i;
}

// Repeating the command each frame keeps the stream supplied and does not restart it, so the
// output follows the file past the first second.
TEST_F(OggTuneTest, PlayedEveryFrameItPlaysThrough) {
  std::vector<int16_t> left = EveryFrame("CmdAudioPlay 0 0 1", 150);  // 2.5 s
  EXPECT_EQ(FirstMismatch(left, 0), -1);
}

// The second run starts after 1.5 s of playing, yet must match the file from frame 0, not from
// where the stop fell.
TEST_F(OggTuneTest, StopRewindsTheTune) {
  EveryFrame("CmdAudioPlay 0 0 1", 90);
  RunScript("CmdAudioStop 0");
  EXPECT_FALSE(Voice(slot_, 0).IsPlaying());
  std::vector<int16_t> left = EveryFrame("CmdAudioPlay 0 0 1", 90);
  EXPECT_EQ(FirstMismatch(left, 0), -1);
}

TEST_F(OggTuneTest, VolumePanAndPauseShapeTheStreamSlot) {
  RunScript("CmdAudioPlay 0 0 1\nCmdAudioVolume 0 0 5000\nCmdAudioPan 0 0 -3000");
  // Unlike the pan, the volume is converted: 5000 is stored as -5501 in the slot and applied to
  // the voice as well.
  EXPECT_EQ(SlotOf(slot_).VoiceVolume[0], -5501);
  EXPECT_EQ(Voice(slot_, 0).Volume(), -5501);
  EXPECT_EQ(Voice(slot_, 0).Pan(), -3000);
  // Seek and speed have no effect on a stream: it keeps playing at the file's rate.
  RunScript("CmdAudioSeek 0 0 50\nCmdAudioSpeed 0 0 50");
  EXPECT_TRUE(Voice(slot_, 0).IsPlaying());
  EXPECT_EQ(Voice(slot_, 0).Frequency(), rate_);
  RunScript("CmdAudioPause 0");
  EXPECT_FALSE(Voice(slot_, 0).IsPlaying());
  EXPECT_TRUE(tunes_.calls.empty());
}

}  // namespace
