// CD audio through MCI strings: without a drive nothing happens (the real platform), a
// scripted disc fills the track table and plays the asked track range again at every
// notification until it is stopped; track numbers outside the disc play nothing.
#include "media/music/mo_music.h"
#include "music_fixture.h"
#include "platform/null/null_audio.h"

namespace {

using platform::NullCdAudio;

// Goes through the script command table, as a script would, so the tests cover the command's own
// handling of the track number as well as the music layer.
void CdPlayCommand(Engine& e, int track) { e.script.CommandTable[96](e, 0, track, 0, 0, 0); }
void CdStopCommand(Engine& e) { e.script.CommandTable[97](e, 0, 0, 0, 0, 0); }

TEST(CdAudio, WithoutADriveNothingHappens) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning());
  Engine& e = h.engine();
  CdPlayCommand(e, 1);
  EXPECT_EQ(e.music.CdOpen, 0);
  EXPECT_EQ(e.music.CdTrackCount, 0);
  std::string answer;
  // A non-zero result is an MCI error. The answer string must stay empty too, since a caller reads
  // the disc's state from it.
  EXPECT_NE(moMusic::SendMciString(e, "open cdaudio", answer), 0u);
  EXPECT_NE(moMusic::SendMciString(e, "status cdaudio media present", answer), 0u);
  EXPECT_EQ(answer, "");
  CdStopCommand(e);
  h.Turns(3);
  EXPECT_TRUE(h.dialog().boxes.empty());
}

// Builds the MCI layer directly on the drive class, with no engine. One answer string serves all
// four commands, so text left by any of them fails that check and the ones after it.
TEST(CdAudio, TheRealPlatformHasNoDrive) {
  platform::NoCdDrive drive;
  platform::NullMidi midi;
  platform::NullAudio audio;
  platform::NullWindow window;
  platform::Mci mci(midi, drive, audio, window);
  std::string answer;
  for (const char* command : {"open cdaudio", "status cdaudio media present",
                              "status cdaudio ready", "play cdaudio from 00:02:00 notify"}) {
    EXPECT_NE(mci.SendString(command, answer), 0u) << command;
    EXPECT_EQ(answer, "") << command;
  }
}

class DiscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Twelve tracks of 100 to 210 seconds.
    std::vector<uint32_t> seconds;
    for (uint32_t t = 0; t < 12; ++t) seconds.push_back(100 + 10 * t);
    cd().InsertDisc(seconds);
    ASSERT_TRUE(h.StartRunning());
  }
  NullCdAudio& cd() { return h.platform().nullCd(); }
  Engine& e() { return h.engine(); }
  // Tracks count from 1 but the vector from 0: Start(3) reads tracks[2]. Only 1 to 12 are valid
  // here, as 0 would wrap to a huge index.
  uint32_t Start(int track) { return cd().tracks[size_t(track - 1)].start; }
  // No thirteenth track marks where the last one ends, so its end is its start plus its length.
  uint32_t DiscEnd() { return Start(12) + cd().tracks[11].length; }
  // Turns the table's signed minute, second and frame fields into one frame count, so they compare
  // directly with the scripted disc.
  static uint32_t Frames(int32_t m, int32_t s, int32_t f) {
    return platform::MsfToFrames({uint32_t(m), uint32_t(s), uint32_t(f)});
  }

  Harness h{SettingsOnlyGame()};
};

TEST_F(DiscTest, ATwelveTrackDiscFillsItsTable) {
  CdPlayCommand(e(), 3);
  const moMusic::State& m = e().music;
  ASSERT_EQ(m.CdTrackCount, 12);
  // Entry 0 describes the whole disc, which is why track t sits at index t with no shift.
  const auto& disc = m.CdTracks[0];
  EXPECT_EQ(Frames(disc.lengthMinutes, disc.lengthSeconds, disc.lengthFrames), cd().DiscLength());
  for (int t = 1; t <= 12; ++t) {
    const auto& r = m.CdTracks[size_t(t)];
    EXPECT_EQ(Frames(r.positionMinutes, r.positionSeconds, r.positionFrames), Start(t)) << t;
    EXPECT_EQ(Frames(r.lengthMinutes, r.lengthSeconds, r.lengthFrames),
              cd().tracks[size_t(t - 1)].length)
        << t;
  }
  EXPECT_EQ(m.CdTracks[13].positionMinutes, 0);
}

TEST_F(DiscTest, PlaysTheTrackAndRepeatsItAtEachNotification) {
  CdPlayCommand(e(), 3);
  ASSERT_EQ(cd().plays.size(), 1u);
  EXPECT_EQ(cd().plays[0].from, Start(3));
  // A track's range ends where the next begins, so track 3 runs from Start(3) to Start(4).
  EXPECT_EQ(cd().plays[0].to, Start(4));
  EXPECT_EQ(e().music.CdOpen, 1);
  EXPECT_EQ(e().music.CdFirst, 3);
  EXPECT_EQ(e().music.CdLast, 3);

  // The round is the total number of plays expected: the command made the first, so the two
  // finished plays bring it to 2 and then 3.
  for (size_t round = 2; round <= 3; ++round) {
    cd().FinishPlay();
    h.Turn();
    h.Turn();
    ASSERT_EQ(cd().plays.size(), round);
    EXPECT_EQ(cd().plays.back().from, Start(3));
    EXPECT_EQ(cd().plays.back().to, Start(4));
  }
}

TEST_F(DiscTest, TheLastTrackPlaysToTheEndOfTheDisc) {
  CdPlayCommand(e(), 12);
  ASSERT_EQ(cd().plays.size(), 1u);
  EXPECT_EQ(cd().plays[0].from, Start(12));
  EXPECT_EQ(cd().plays[0].to, DiscEnd());
  cd().FinishPlay();
  h.Turn();
  h.Turn();
  ASSERT_EQ(cd().plays.size(), 2u);
  // The repeat must work out the disc's end again, not look for a track 13.
  EXPECT_EQ(cd().plays[1].to, DiscEnd());
}

TEST_F(DiscTest, TheStopCommandClosesItForGood) {
  CdPlayCommand(e(), 5);
  CdStopCommand(e());
  EXPECT_EQ(e().music.CdOpen, 0);
  EXPECT_FALSE(cd().playing);
  EXPECT_FALSE(cd().open);
  h.Turns(3);
  // Still the one play from the command: nothing restarted in the three turns after the stop.
  EXPECT_EQ(cd().plays.size(), 1u);
}

TEST_F(DiscTest, ShutdownClosesIt) {
  CdPlayCommand(e(), 5);
  h.Post(platform::WM_CLOSE);
  EXPECT_TRUE(h.RunUntilQuit());
  EXPECT_FALSE(cd().open);
  EXPECT_FALSE(cd().playing);
}

TEST_F(DiscTest, TrackNumbersOutsideTheDiscPlayNothing) {
  // Covers both edges of the twelve-track disc, 0 and 13, and values so large that using them as
  // an index before a range check would read far outside the table.
  for (int track : {0, -1, 13, 99, 100, 1 << 30, -(1 << 30)}) {
    CdPlayCommand(e(), track);
    EXPECT_TRUE(cd().plays.empty()) << track;
    EXPECT_EQ(e().music.CdOpen, 0) << track;
  }
  // Both tracks are on the disc, so only their reversed order can be the reason nothing plays.
  moMusic::PlayCdRange(e(), 4, 2);
  EXPECT_TRUE(cd().plays.empty());
}

TEST_F(DiscTest, ADiscThatIsNotReadyIsNotPlayed) {
  // The disc stays inserted with its tracks, so readiness alone decides the outcome.
  cd().ready = false;
  CdPlayCommand(e(), 3);
  EXPECT_TRUE(cd().plays.empty());
  EXPECT_EQ(e().music.CdOpen, 0);
}

}  // namespace
