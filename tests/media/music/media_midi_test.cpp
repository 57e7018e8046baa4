// A tune record naming a standard MIDI file: the media player renders it with the General
// MIDI synthesizer into the mixer, with the position, duration, loop, volume and end event
// every other media tune has.
#include <gtest/gtest.h>

#include <cmath>

#include "common/bytes.h"
#include "harness/harness.h"
#include "media/music/media_player_fixture.h"
#include "media/music/media_players.h"
#include "media/music/music_fixture.h"
#include "media/sound/sound_fixture.h"

namespace {

// The test's own reading of a file's tempo map: the time of the last event of its longest
// track, in microseconds (tempo changes of every track apply to all of them).
double TempoMapMicros(const std::vector<uint8_t>& f) {
  auto be32 = [&](size_t p) {
    return uint32_t(f[p]) << 24 | uint32_t(f[p + 1]) << 16 | uint32_t(f[p + 2]) << 8 | f[p + 3];
  };
  const uint32_t division = uint32_t(f[12]) << 8 | f[13];
  std::vector<std::pair<uint64_t, uint32_t>> tempos;  // tick, microseconds a quarter
  uint64_t endTick = 0;
  for (size_t at = 8 + be32(4); at + 8 <= f.size();) {
    const uint32_t size = be32(at + 4);
    const bool track = std::equal(f.begin() + long(at), f.begin() + long(at) + 4, "MTrk");
    size_t p = at + 8;
    const size_t end = std::min(f.size(), p + size);
    uint64_t tick = 0;
    uint8_t running = 0;
    auto varLen = [&] {
      uint32_t v = 0;
      while (p < end) {
        uint8_t b = f[p++];
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) break;
      }
      return v;
    };
    while (track && p < end) {
      tick += varLen();
      uint8_t status = f[p];
      if (status < 0x80) {
        status = running;
      } else {
        ++p;
      }
      if (status == 0xFF) {
        uint8_t type = f[p++];
        uint32_t len = varLen();
        if (type == 0x51) tempos.push_back({tick, be32(p - 1) & 0xFFFFFF});
        p += len;
        if (type == 0x2F) break;
      } else if (status == 0xF0 || status == 0xF7) {
        p += varLen();
      } else {
        running = status;
        p += (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      }
    }
    endTick = std::max(endTick, tick);
    at += 8 + size;
  }
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  double micros = 0;
  uint64_t tick = 0;
  uint32_t tempo = 500000;
  for (const auto& [t, value] : tempos) {
    if (t >= endTick) break;
    micros += double(t - tick) * tempo / division;
    tick = t;
    tempo = value;
  }
  return micros + double(endTick - tick) * tempo / division;
}

class MidiMediaTest : public MediaPlayerFixture {
 protected:
  void SetUp() override {
    if (!HaveSoundFont()) GTEST_SKIP() << "timgm6mb-soundfont is not installed";
  }
};

TEST_F(MidiMediaTest, EveryOpenmsxTuneOpensWithTheDurationOfItsTempoMapAndIsHeard) {
  const auto files = RealMidiFiles();
  if (files.empty()) GTEST_SKIP() << "openttd-openmsx is not installed";
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = "m" + std::to_string(i) + ".mid";
    std::filesystem::create_symlink(files[i], dir_.path() / name);
    ASSERT_EQ(MediaOpen(e(), name, 1), 0) << files[i];
    ASSERT_TRUE(player(0).InUse) << files[i];
    const double expected = TempoMapMicros(ReadFileBytes(files[i])) * 10;
    EXPECT_NEAR(double(player(0).Duration), expected, expected * 0.01) << files[i];
    MediaPlay(e(), 0, moMusic::kAllCopies);
    // The first notes come within a few seconds of every tune.
    int peak = 0;
    for (int chunk = 0; chunk < 40 && peak < kAudible; ++chunk) peak = Peak(out().RenderMs(250));
    EXPECT_GE(peak, kAudible) << files[i] << " is silent";
    EXPECT_GT(graph(0).Position(), 0) << files[i];
    MediaRelease(e(), 0);
  }
}

// A tune of one note, 120 beats a minute for its first second and 60 after it: 1 s + 1 s.
std::vector<uint8_t> TwoTempoTune() {
  return MidiFile({{0, {0xC0, 0x00}},
                   {0, {0x90, 60, 110}},
                   {1000, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}},  // a quarter is now 1 s
                   {1500, {0x80, 60, 0}}},                        // 480 ticks at the new tempo
                  2000);
}

TEST_F(MidiMediaTest, PositionAndDurationFollowTheTempoMap) {
  // Ticks 0-960 at half a second a quarter, then 480 ticks (to 1500 ms of the 120-beat
  // clock) at 1 s a quarter, then 480 more to the end at 2000 ms of that clock: 1 + 1 + 1 s.
  WriteFile("two.mid", TwoTempoTune());
  ASSERT_EQ(MediaOpen(e(), "two.mid", 1), 0);
  ASSERT_TRUE(player(0).InUse);
  EXPECT_NEAR(double(player(0).Duration), 30000000.0, 10000.0);
  MediaPlay(e(), 0, moMusic::kAllCopies);
  out().RenderMs(500);
  EXPECT_NEAR(double(graph(0).Position()), 5000000.0, 300000.0);
  // A quarter of the way is 0.75 s: still the note.
  MediaSeek(e(), 0, 2500, moMusic::kAllCopies);
  EXPECT_NEAR(double(graph(0).Position()), 7500000.0, 10000.0);
  EXPECT_GE(Peak(out().RenderMs(100)), kAudible);
  // Past the note the tune is silent to its end.
  MediaSeek(e(), 0, 9000, moMusic::kAllCopies);
  out().RenderMs(100);
  EXPECT_LT(Peak(out().RenderMs(100)), kAudible);
}

TEST_F(MidiMediaTest, APlayToTheEndStopsOnItsOneEventAndALoopGoesOn) {
  WriteFile("short.mid", OneNoteTune(300, 500));
  ASSERT_EQ(MediaOpen(e(), "short.mid", 1), 0);
  ASSERT_TRUE(player(0).InUse);
  EXPECT_NEAR(double(player(0).Duration), 5000000.0, 10000.0);

  MediaPlay(e(), 0, moMusic::kAllCopies);
  EXPECT_GE(Peak(out().RenderMs(200)), kAudible);
  EXPECT_EQ(PendingEvents(), 0);
  out().RenderMs(400);
  EXPECT_EQ(PendingEvents(), 1);
  DispatchMessages();
  EXPECT_EQ(player(0).Playing[0], 0);
  EXPECT_EQ(graph(0).Position(), 0);  // stopped and rewound
  EXPECT_EQ(Peak(out().RenderMs(100)), 0);

  MediaPlayLoop(e(), 0, moMusic::kAllCopies);
  out().RenderMs(600);
  EXPECT_EQ(PendingEvents(), 1);
  DispatchMessages();
  EXPECT_EQ(player(0).Playing[0], 1);
  // Rewound and playing again: the note is heard from the start.
  EXPECT_LT(graph(0).Position(), 1000000);
  EXPECT_GE(Peak(out().RenderMs(200)), kAudible);
}

TEST_F(MidiMediaTest, VolumePauseAndCopiesShapeTheSynthesizer) {
  WriteFile("note.mid", OneNoteTune(2000, 2000));
  ASSERT_EQ(MediaOpen(e(), "note.mid", 2), 0);
  ASSERT_EQ(player(0).CopyCount, 2);
  e().script.sAudVol = 1.0f;
  MediaPlay(e(), 0, 0);
  const int full = Peak(out().RenderMs(300));
  ASSERT_GE(full, kAudible);
  // The same stretch of the other copy at -6.02 dB: half as loud.
  MediaStop(e(), 0, 0);
  MediaSetVolume(e(), 0, 10000 - 602, 1);
  MediaPlay(e(), 0, 1);
  const int half = Peak(out().RenderMs(300));
  EXPECT_NEAR(double(half), full / 2.0, full * 0.05);
  MediaStop(e(), 0, 1);
  MediaPlay(e(), 0, 0);

  MediaTogglePause(e(), 0, moMusic::kAllCopies);
  const int64_t held = graph(0).Position();
  EXPECT_EQ(Peak(out().RenderMs(200)), 0);
  EXPECT_EQ(graph(0).Position(), held);
  MediaTogglePause(e(), 0, moMusic::kAllCopies);
  EXPECT_GE(Peak(out().RenderMs(200)), kAudible / 2);
  EXPECT_GT(graph(0).Position(), held);
  EXPECT_EQ(graph(0, 1).Position(), 0);  // the other copy was stopped and rewound
}

TEST_F(MidiMediaTest, DamagedMidiFilesOpenNothing) {
  auto good = OneNoteTune(100, 200);
  std::vector<uint8_t> cut(good.begin(), good.end() - 3);
  std::vector<uint8_t> empty = MidiFile({}, 0);
  WriteFile("cut.mid", cut);
  WriteFile("empty.mid", empty);
  WriteFile("header.mid", {'M', 'T', 'h', 'd'});
  for (const char* name : {"cut.mid", "empty.mid", "header.mid"}) {
    EXPECT_EQ(MediaOpen(e(), name, 1), 0) << name;
    EXPECT_FALSE(player(0).InUse) << name;
  }
  EXPECT_TRUE(boxes().empty());
}

// The whole player: a scene whose tune record names a MIDI file, played by its script.
TEST(MidiMediaGame, ASceneTuneRecordNamingAMidiFileIsHeard) {
  const auto files = RealMidiFiles();
  if (files.empty() || !HaveSoundFont())
    GTEST_SKIP() << "openttd-openmsx or the sound font is missing";
  Harness h(TunePlayingGame("theme.mid", true, "copy theme.mid " + files.front().string() + "\n"));
  ASSERT_TRUE(h.StartRunning());
  h.Turns(3);
  const auto& player = h.engine().music.Media.Players[0];
  ASSERT_TRUE(player.InUse);
  EXPECT_EQ(player.Playing[0], 1);
  EXPECT_EQ(player.Looping[0], 1);
  std::vector<int> peaks = Envelope(h, 40);
  EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), kAudible);
  for (const auto& box : h.dialog().boxes) ADD_FAILURE() << box.text;
}

}  // namespace
