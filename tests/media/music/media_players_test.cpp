// The media players: real tune files decoded into the mixer and heard through the null
// output, shaped by the players' commands, with their end events coming back through the
// main window's message queue.
#include "media/music/media_players.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "common/bytes.h"
#include "harness/case_names.h"
#include "media/input/mo_system.h"
#include "media/music/media_player_fixture.h"
#include "media/music/mo_music.h"
#include "media/sound/sound_fixture.h"

namespace {

// Opens tunes with `MediaOpen`, shapes them with the player commands, then renders a chosen number
// of frames and compares the mix with the file's own samples or with the graph's position.
// Playback advances as the null output renders, so a test decides exactly how far a tune has got.
// An end event takes a second path: rendering past the end queues a window message, and the
// player's state changes once `DispatchMessages` hands it over. The tune files are copied into the
// game's folder before each test, and the tests skip when they are not installed.
const std::filesystem::path kWav = "/usr/share/sounds/alsa/Front_Left.wav";
const std::filesystem::path kOgg = "/usr/share/sounds/freedesktop/stereo/bell.oga";

// The 16-bit samples of a plain PCM WAV file, read by hand.
std::vector<int16_t> WavSamples(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), {});
  // Walks the RIFF chunks, starting after the 12-byte file header. Each chunk has a 4-byte name
  // and a 4-byte length, so the loop needs 8 bytes left to read one.
  for (size_t p = 12; p + 8 <= b.size();) {
    uint32_t size = LoadU32(&b[p + 4]);
    if (std::string(b.begin() + long(p), b.begin() + long(p) + 4) == "data") {
      // The claimed length is cut to the bytes really present, so a wrong header cannot cause a
      // read past the buffer. Two bytes make one sample.
      std::vector<int16_t> s(std::min<size_t>(size, b.size() - p - 8) / 2);
      for (size_t i = 0; i < s.size(); ++i) s[i] = LoadI16(&b[p + 8 + 2 * i]);
      return s;
    }
    // A chunk of odd length is followed by a padding byte: one of 5 bytes moves on by 8 + 5 + 1 =
    // 14.
    p += 8 + size + (size & 1);
  }
  return {};
}

// Root mean square of one side of an interleaved stereo mix, where side 0 is the even samples
// (left) and 1 the odd ones (right). An empty mix gives 0 instead of dividing by zero.
double Loudness(const std::vector<int16_t>& mix, int side) {
  double sum = 0;
  for (size_t i = size_t(side); i < mix.size(); i += 2) sum += double(mix[i]) * mix[i];
  return mix.empty() ? 0 : std::sqrt(sum / double(mix.size() / 2));
}

// Players over the null output at 48 kHz, the rate of the WAV files, so that one output
// frame is one file frame at normal speed.
class MediaPlayerTest : public MediaPlayerFixture {
 protected:
  MediaPlayerTest() : MediaPlayerFixture(48000) {}
  // A skip here also keeps the test body from running, so the tests can rely on `wav_` being
  // filled.
  void SetUp() override {
    if (!std::filesystem::exists(kWav) || !std::filesystem::exists(kOgg))
      GTEST_SKIP() << "alsa-utils or sound-theme-freedesktop is not installed";
    std::filesystem::copy_file(kWav, dir_.path() / "Tune.wav");
    std::filesystem::copy_file(kOgg, dir_.path() / "bell.oga");
    wav_ = WavSamples(kWav);
  }

  // The output frame a position falls on, to the nearest frame.
  int64_t Frames(int64_t position) { return (position * 48000 + 5000000) / 10000000; }

  // The expected samples. The file has one channel, so an index is a file frame, and the same
  // value is expected on both sides of the mix.
  std::vector<int16_t> wav_;
};

TEST_F(MediaPlayerTest, AWavPlaysSampleForSampleAtFullVolume) {
  ASSERT_EQ(MediaOpen(e(), "tune.WAV", 1), 0);  // letter case as the folder has it or not
  ASSERT_TRUE(player(0).InUse);
  // Durations and positions count ten-millionths of a second, rounded down: 48000 frames make
  // 10000000.
  EXPECT_EQ(player(0).Duration, int64_t(wav_.size()) * 10000000 / 48000);
  MediaSetVolume(e(), 0, 10000, moMusic::kAllCopies);  // 0.9 master: -1001
  // Goes past the player's command to set the graph itself to full, because the master volume
  // would otherwise scale the samples and an exact comparison would fail.
  graph(0).SetVolume(0);
  MediaPlay(e(), 0, moMusic::kAllCopies);
  auto mix = out().Render(4800);
  for (size_t i = 0; i < 4800; ++i) {
    ASSERT_EQ(mix[2 * i], wav_[i]) << "left, frame " << i;
    ASSERT_EQ(mix[2 * i + 1], wav_[i]) << "right, frame " << i;
  }
  EXPECT_GT(Loudness(mix, 0), 100);
}

TEST_F(MediaPlayerTest, AnOggTuneIsHeard) {
  ASSERT_EQ(MediaOpen(e(), "bell.oga", 1), 0);
  ASSERT_TRUE(player(0).InUse);
  EXPECT_GT(player(0).Duration, 0);
  MediaPlay(e(), 0, -1);
  // Half a second of output. The decoded samples are not known exactly, so the loudness alone is
  // checked.
  EXPECT_GT(Loudness(out().Render(24000), 0), 50);
}

// `value` is what the command is given, with 10000 as full; `volume` is what the graph must end up
// with, in hundredths of a decibel below full, from -10000 to 0.
struct VolumeCase {
  const char* title;
  int32_t value;
  float master;
  int32_t volume;
};
// The volume is the value times the master, minus 10000: 10000 x 0.5 - 10000 = -5000. As 0.9f is
// slightly less than 0.9, its product is cut down to 8999 and gives -1001, not -1000. Results
// outside -10000 to 0 are held at the nearer end.
const VolumeCase kVolumes[] = {
    {"full under half master", 10000, 0.5f, -5000},
    {"full under the default master, a float just below 0.9", 10000, 0.9f, -1001},
    {"negative is silence", -5, 0.9f, -10000},
    {"above full is full", 20000, 1.0f, 0},
    {"half under full master", 5000, 1.0f, -5000},
};

class MediaVolumeTest : public MediaPlayerTest, public testing::WithParamInterface<VolumeCase> {};

// Two copies are opened to show that one command for all copies reaches each graph. The master is
// set first because the command works it into the volume it hands on.
TEST_P(MediaVolumeTest, ValueTimesMasterBelowFull) {
  const VolumeCase& c = GetParam();
  e().script.sAudVol = c.master;
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 2), 0);
  MediaSetVolume(e(), 0, c.value, moMusic::kAllCopies);
  EXPECT_EQ(graph(0, 0).Volume(), c.volume);
  EXPECT_EQ(graph(0, 1).Volume(), c.volume);
}

INSTANTIATE_TEST_SUITE_P(MediaPlayers, MediaVolumeTest, testing::ValuesIn(kVolumes),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A reset acts like a full value: 10000 x 0.5 - 10000 = -5000. It uses the master as it stands at
// the call, so a second reset picks up the new one. The copy number -9999 addresses all copies.
TEST_F(MediaPlayerTest, TheResetVolumeIsTheMasterAlone) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  MediaResetVolume(e(), 0, -9999);
  EXPECT_EQ(graph(0).Volume(), -1001);
  e().script.sAudVol = 0.5f;
  MediaResetVolume(e(), 0, -9999);
  EXPECT_EQ(graph(0).Volume(), -5000);
}

TEST_F(MediaPlayerTest, VolumeScalesTheSamples) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  e().script.sAudVol = 1.0f;
  // With the master at 1, 9398 - 10000 = -602, a gain of about 0.5. The comparison below allows 2
  // either way for rounding in the gain and in the halved sample.
  MediaSetVolume(e(), 0, 10000 - 602, -9999);  // -6.02 dB: half
  MediaPlay(e(), 0, -9999);
  auto mix = out().Render(4800);
  for (size_t i = 0; i < 4800; ++i) ASSERT_NEAR(mix[2 * i], wav_[i] / 2, 2) << "frame " << i;
}

struct BalanceCase {
  int32_t value;
  bool leftHeard;
  bool rightHeard;
};
class MediaBalanceTest : public MediaPlayerTest, public testing::WithParamInterface<BalanceCase> {};

// The graph must report the clamped balance, and the mix must agree with it. Both sides carry the
// same samples at the centre, so a quiet side can only come from the balance.
TEST_P(MediaBalanceTest, BalanceSilencesTheOtherSide) {
  const BalanceCase& c = GetParam();
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  MediaSetBalance(e(), 0, c.value, -9999);
  EXPECT_EQ(graph(0).Balance(), std::clamp(c.value, -10000, 10000));
  MediaPlay(e(), 0, -9999);
  auto mix = out().Render(9600);
  EXPECT_EQ(Loudness(mix, 0) > 50, c.leftHeard) << "left";
  EXPECT_EQ(Loudness(mix, 1) > 50, c.rightHeard) << "right";
}

// The ends silence the opposite side completely. -30000 and 25000 check that values beyond them
// act as -10000 and 10000.
INSTANTIATE_TEST_SUITE_P(MediaPlayers, MediaBalanceTest,
                         testing::Values(BalanceCase{-10000, true, false},
                                         BalanceCase{-30000, true, false},
                                         BalanceCase{0, true, true},
                                         BalanceCase{10000, false, true},
                                         BalanceCase{25000, false, true}),
                         [](const auto& info) { return "Balance_" + CaseName(info.param.value); });

TEST_F(MediaPlayerTest, SeekGoesToItsShareOfTheDuration) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  // Seek values are ten-thousandths of the duration, so 2500 is a quarter.
  MediaSeek(e(), 0, 2500, -9999);
  int64_t quarter = player(0).Duration / 4;
  // The position lands on a whole frame, rounded down, hence the conversion to frames and back:
  // 1000100 is frame 4800.48, so it becomes frame 4800 and reads back as 1000000.
  EXPECT_EQ(graph(0).Position(), (quarter * 48000 / 10000000) * 10000000 / 48000);
  MediaPlay(e(), 0, -9999);
  auto mix = out().Render(480);
  size_t from = size_t(quarter * 48000 / 10000000);
  for (size_t i = 0; i < 480; ++i) ASSERT_EQ(mix[2 * i], wav_[from + i]) << "frame " << i;
  // Out-of-range values are clamped: below 0 is the start.
  MediaSeek(e(), 0, -40, -9999);
  EXPECT_EQ(graph(0).Position(), 0);
}

// `value` is in ten-thousandths of normal speed, and `framesAfter4800` is how far into the file
// 4800 output frames must lead.
struct RateCase {
  int32_t value;
  double rate;
  int64_t framesAfter4800;
};
class MediaRateTest : public MediaPlayerTest, public testing::WithParamInterface<RateCase> {};

// At rate 2.0, 4800 output frames use up 9600 file frames; at 0.5 they use 2400. A refused rate
// leaves the graph at the 1.0 it had, so it moves on by 4800.
TEST_P(MediaRateTest, RateMovesThroughTheFileFasterOrSlower) {
  const RateCase& c = GetParam();
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  MediaSetRate(e(), 0, c.value, -9999);
  EXPECT_DOUBLE_EQ(graph(0).Rate(), c.rate);
  MediaPlay(e(), 0, -9999);
  out().Render(4800);
  EXPECT_EQ(Frames(graph(0).Position()), c.framesAfter4800);
}

INSTANTIATE_TEST_SUITE_P(MediaPlayers, MediaRateTest,
                         testing::Values(RateCase{10000, 1.0, 4800}, RateCase{20000, 2.0, 9600},
                                         RateCase{5000, 0.5, 2400},
                                         // 0 is taken as 1, too slow to play: refused.
                                         RateCase{0, 1.0, 4800}),
                         [](const auto& info) { return "Rate_" + CaseName(info.param.value); });

TEST_F(MediaPlayerTest, ACopyThatPlaysKeepsItsWayOfPlaying) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  MediaPlay(e(), 0, 0);
  out().Render(1000);
  MediaPlayLoop(e(), 0, 0);  // already playing: no looping, no restart
  EXPECT_EQ(player(0).Looping[0], 0);
  // A restart would have put this back to 0.
  EXPECT_EQ(Frames(graph(0).Position()), 1000);
}

TEST_F(MediaPlayerTest, PauseHoldsThePositionAndSilences) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  MediaTogglePause(e(), 0, -9999);  // not playing: nothing
  EXPECT_EQ(player(0).Paused[0], 0);
  MediaPlay(e(), 0, -9999);
  out().Render(1000);
  MediaTogglePause(e(), 0, -9999);
  EXPECT_EQ(player(0).Paused[0], 1);
  EXPECT_EQ(Loudness(out().Render(4800), 0), 0);
  // The 4800 silent frames rendered during the pause must not count as played.
  EXPECT_EQ(Frames(graph(0).Position()), 1000);
  MediaTogglePause(e(), 0, -9999);
  EXPECT_EQ(player(0).Paused[0], 0);
  auto mix = out().Render(100);
  // The first frame after resuming is the one that was next when the pause began, so nothing is
  // skipped or repeated.
  EXPECT_EQ(mix[0], wav_[1000]);
}

// Unlike a pause, a stop gives up the place in the tune: it clears both flags and returns the
// position to the start.
TEST_F(MediaPlayerTest, StopRewindsAndSilences) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  MediaPlayLoop(e(), 0, -9999);
  out().Render(3000);
  MediaStop(e(), 0, -9999);
  EXPECT_EQ(player(0).Playing[0], 0);
  EXPECT_EQ(player(0).Looping[0], 0);
  EXPECT_EQ(graph(0).Position(), 0);
  EXPECT_EQ(Loudness(out().Render(4800), 0), 0);
}

TEST_F(MediaPlayerTest, APlayToTheEndStopsOnItsOneEvent) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  MediaPlay(e(), 0, -9999);
  // Stops ten frames short of the end, to show that the event is not sent early. The next render
  // crosses the end.
  out().Render(uint32_t(wav_.size()) - 10);
  EXPECT_EQ(PendingEvents(), 0);
  out().Render(4800);
  EXPECT_EQ(PendingEvents(), 1);
  EXPECT_EQ(player(0).Playing[0], 1);  // until the event is handled
  DispatchMessages();
  EXPECT_EQ(player(0).Playing[0], 0);
  EXPECT_EQ(graph(0).Position(), 0);
  // A further second of output proves that the handled end neither restarts the tune nor sends a
  // second event.
  EXPECT_EQ(Loudness(out().Render(48000), 0), 0);
  EXPECT_EQ(PendingEvents(), 0);
}

TEST_F(MediaPlayerTest, ALoopGoesRoundInsideThePlayerWithoutAGap) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  MediaPlayLoop(e(), 0, -9999);
  const uint32_t length = uint32_t(wav_.size());
  // Its start follows its end at the next frame, with no event for the main thread to wait
  // on.
  auto mix = out().Render(length + 100);
  // Output frame `length` is the first after the end, so it must hold file frame 0. A gap of even
  // one frame would shift every comparison.
  for (size_t i = 0; i < 100; ++i)
    ASSERT_EQ(mix[2 * (length + i)], wav_[i]) << "frame " << i << " of the second round";
  EXPECT_EQ(PendingEvents(), 0);
  DispatchMessages();
  EXPECT_EQ(player(0).Playing[0], 1);
  EXPECT_EQ(player(0).Looping[0], 1);
  EXPECT_TRUE(graph(0).IsRunning());
  // The 100 frames past the first round are the whole position, since it starts over with each
  // round. The tolerance covers rounding between frames and time.
  EXPECT_NEAR(double(Frames(graph(0).Position())), 100.0, 2.0);
  mix = out().Render(480);
  for (size_t i = 0; i < 480; ++i) ASSERT_EQ(mix[2 * i], wav_[100 + i]) << "frame " << i;
  // Round after round.
  out().Render(2 * length);
  EXPECT_EQ(PendingEvents(), 0);
  EXPECT_TRUE(graph(0).IsRunning());
  // Stopped and played once, it ends at its end again.
  MediaStop(e(), 0, -9999);
  // Stopping has cleared the looping, so this play sends its end event where the earlier rounds
  // sent none.
  MediaPlay(e(), 0, -9999);
  out().Render(length + 100);
  EXPECT_EQ(PendingEvents(), 1);
  DispatchMessages();
  EXPECT_EQ(player(0).Playing[0], 0);
}

TEST_F(MediaPlayerTest, CopiesPlayOverEachOther) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 2), 0);
  e().script.sAudVol = 1.0f;
  // Halving both copies keeps their sum within 16 bits, so the mix can be compared without
  // clipping.
  MediaSetVolume(e(), 0, 10000 - 602, -9999);
  MediaPlay(e(), 0, 0);
  // Gives copy 0 a lead of 2400 frames. The sum then pairs its frame 2400 + i with frame i of copy
  // 1, which shows that each copy keeps its own position.
  out().Render(2400);
  MediaPlay(e(), 0, 1);
  auto mix = out().Render(480);
  for (size_t i = 0; i < 480; ++i)
    ASSERT_NEAR(mix[2 * i], wav_[2400 + i] / 2 + wav_[i] / 2, 3) << "frame " << i;
  MediaStop(e(), 0, 0);
  EXPECT_EQ(player(0).Playing[0], 0);
  EXPECT_EQ(player(0).Playing[1], 1);
}

// The count is limited to 63 although the per-copy arrays hold 64 entries, so the last entry stays
// empty.
TEST_F(MediaPlayerTest, AHundredCopiesAreSixtyThree) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 100), 0);
  EXPECT_EQ(player(0).CopyCount, 63);
  EXPECT_EQ(platform_->media->graphsRendered, 63);
  EXPECT_EQ(player(0).Graphs[63], nullptr);
  // A copy at or past the count is ignored.
  MediaPlay(e(), 0, 63);
  MediaPlay(e(), 0, 5000);
  for (int c = 0; c < 64; ++c) EXPECT_EQ(player(0).Playing[size_t(c)], 0) << c;
}

// Slot 0 is still the answer, but no file is rendered and the player stays free.
TEST_F(MediaPlayerTest, NoCopiesOpensNothing) {
  EXPECT_EQ(MediaOpen(e(), "Tune.wav", 0), 0);
  EXPECT_FALSE(player(0).InUse);
  EXPECT_EQ(platform_->media->graphsRendered, 0);
}

TEST_F(MediaPlayerTest, PlayersOutsideTheTableAreIgnored) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  // -1 and 128 lie just outside the table of 0 to 127. -9999 means all copies only as a copy
  // number; as a player it is out of range too.
  for (int32_t p : {-1, 128, 1000, -9999}) {
    MediaPlay(e(), p, -9999);
    MediaPlayLoop(e(), p, -9999);
    MediaSetVolume(e(), p, 0, -9999);
    MediaSetBalance(e(), p, 0, -9999);
    MediaSeek(e(), p, 5000, -9999);
    MediaSetRate(e(), p, 5000, -9999);
    MediaResetVolume(e(), p, -9999);
    MediaTogglePause(e(), p, -9999);
    MediaStop(e(), p, -9999);
    MediaRelease(e(), p);
  }
  EXPECT_EQ(player(0).Playing[0], 0);
  EXPECT_EQ(graph(0).Position(), 0);
  EXPECT_TRUE(player(0).InUse);
}

TEST_F(MediaPlayerTest, OpenTakesTheFirstFreePlayerAndReleaseFreesIt) {
  EXPECT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  EXPECT_EQ(MediaOpen(e(), "bell.oga", 3), 1);
  // Each copy has a mixer buffer of its own: 1 + 3 = 4, and releasing the first player leaves 3.
  EXPECT_EQ(out().mixer().BufferCount(), 4u);
  MediaRelease(e(), 0);
  EXPECT_FALSE(player(0).InUse);
  EXPECT_EQ(out().mixer().BufferCount(), 3u);
  EXPECT_EQ(MediaOpen(e(), "bell.oga", 1), 0);
}

TEST_F(MediaPlayerTest, AFullTableAnswers128) {
  // Marking the records by hand fills the table without opening any files. 128, one past the last
  // index, then means that no player was free.
  for (int i = 0; i < 128; ++i) player(i).InUse = 1;
  EXPECT_EQ(MediaOpen(e(), "Tune.wav", 1), 128);
  EXPECT_EQ(platform_->media->graphsRendered, 0);
}

// Files that do not open: the slot is still given, the player stays free and every later
// call on it does nothing.
struct BadFileCase {
  const char* title;
  const char* name;
  std::vector<uint8_t> bytes;  // written under `name` unless empty and `write` is false
  // True with empty `bytes` creates a file of no length, which differs from a missing one.
  bool write;
};

class MediaBadFileTest : public MediaPlayerTest, public testing::WithParamInterface<BadFileCase> {};

TEST_P(MediaBadFileTest, FailsCleanly) {
  const BadFileCase& c = GetParam();
  if (c.write) WriteFile(c.name, c.bytes);
  // The returned slot does not tell success from failure; `InUse` does.
  EXPECT_EQ(MediaOpen(e(), c.name, 1), 0);
  EXPECT_FALSE(player(0).InUse);
  EXPECT_EQ(player(0).Graphs[0], nullptr);
  MediaPlay(e(), 0, -9999);
  MediaSeek(e(), 0, 5000, -9999);
  MediaSetVolume(e(), 0, 5000, -9999);
  MediaStop(e(), 0, -9999);
  moMusic::PumpMediaEvents(e());
  EXPECT_EQ(out().mixer().BufferCount(), 0u);
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }
// Thirty bytes are fewer than the 44 of a plain WAV header, so the file ends before its samples.
std::vector<uint8_t> TruncatedWav() {
  std::vector<uint8_t> b = WavFile(1, 22050, std::vector<int16_t>(1000, 1234));
  b.resize(30);
  return b;
}
std::vector<uint8_t> WavWithNoSamples() { return WavFile(1, 22050, {}); }
std::vector<uint8_t> Noise() {
  std::vector<uint8_t> b(4096);
  // The fixed seed gives the same bytes on every run. The top byte is used because the low bits of
  // such a generator repeat quickly.
  uint32_t x = 12345;
  for (auto& v : b) v = uint8_t((x = x * 1103515245 + 12345) >> 24);
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    MediaPlayers, MediaBadFileTest,
    testing::Values(BadFileCase{"missing", "none.wav", {}, false},
                    BadFileCase{"empty", "empty.wav", {}, true},
                    BadFileCase{"text", "notes.mp3", Text("not a tune at all\n"), true},
                    BadFileCase{"truncated header", "cut.wav", TruncatedWav(), true},
                    BadFileCase{"no samples", "hush.wav", WavWithNoSamples(), true},
                    BadFileCase{"noise", "noise.wma", Noise(), true},
                    BadFileCase{"play list", "list.m3u", Text("#EXTM3U\nTune.wav\n"), true},
                    BadFileCase{"drive letter", "C:\\Windows\\media\\tune.wav", {}, false},
                    BadFileCase{"out of the folder", "..\\..\\tune.wav", {}, false}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "drive letter" becomes
      // "drive_letter".
      std::string s = info.param.title;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST_F(MediaPlayerTest, ActivationTogglesThePauseOfTheScenesItems) {
  ASSERT_EQ(MediaOpen(e(), "Tune.wav", 1), 0);
  ASSERT_EQ(MediaOpen(e(), "bell.oga", 1), 1);
  auto& table = e().scene.AudioTable;
  table.resize(3);
  table[0].Type = kAudioMedia;
  table[0].MediaSlot = 0;
  table[1].Type = kAudioOgg;
  table[1].MediaSlot = 1;  // not a media item
  table[2].Type = kAudioMedia;
  // A full table makes `MediaOpen` return 128, so an item can hold this number and must not lead
  // to a player.
  table[2].MediaSlot = 128;  // failed open: ignored
  MediaPlay(e(), 0, -9999);
  MediaPlay(e(), 1, -9999);

  // Either flag blocks the toggle, so the first two steps change nothing. The third pauses player
  // 0 and the fourth resumes it. Player 1 plays throughout but stays unpaused, as its item is of
  // another type.
  struct Step {
    int busy, shutdown;
    uint8_t paused0, paused1;
  };
  for (const Step& s : {Step{1, 0, 0, 0}, Step{0, 1, 0, 0}, Step{0, 0, 1, 0}, Step{0, 0, 0, 0}}) {
    e().shell.BusyFlag = s.busy;
    e().shell.ShutdownStarted = s.shutdown;
    moMusic::ToggleMediaPauseAll(e());
    EXPECT_EQ(player(0).Paused[0], s.paused0) << s.busy << s.shutdown;
    EXPECT_EQ(player(1).Paused[0], s.paused1);
  }
  // The window going inactive and active again pauses and resumes the item.
  MediaStop(e(), 1, -9999);
  // With the bell stopped, player 0 is the only sound left, so the loudness shows its pause alone.
  moSystem::SetActive(e(), 0);
  EXPECT_EQ(player(0).Paused[0], 1);
  EXPECT_EQ(Loudness(out().Render(4800), 0), 0);
  moSystem::SetActive(e(), 1);
  EXPECT_EQ(player(0).Paused[0], 0);
  EXPECT_GT(Loudness(out().Render(4800), 0), 50);

  table.clear();  // no table: nothing
  // Player 0 is playing, so a toggle that went through the players instead of the table would
  // pause it.
  moMusic::ToggleMediaPauseAll(e());
  EXPECT_EQ(player(0).Paused[0], 0);
}

}  // namespace
