// MIDI through the MCI sequencer, used when the port search does not meet the default port:
// the tune plays, its end comes back as MM_MCINOTIFY, a looping tune starts again at each
// notification and a single play closes the sequencer.
#include "harness/sparse_file.h"
#include "media/music/mo_music.h"
#include "music_fixture.h"
#include "platform/midi/midi_file.h"

namespace {

class SequencerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI sound font";
    h.platform().nullMidi().defaultPort = 99;  // never met by the port search
    ASSERT_TRUE(h.StartRunning());
    ASSERT_EQ(e().music.DirectMusicReady, 0);
    WriteGameFile(h, "music1.mid", OneNoteTune(100, 1000));
  }
  Engine& e() { return h.engine(); }
  std::string Mode() {
    std::string answer;
    moMusic::SendMciString(e(), "status midi mode", answer);
    return answer;
  }
  // The notification is posted in one loop turn and handled in the next.
  void TwoTurns() {
    h.Turn();
    h.Turn();
  }

  Harness h{SettingsOnlyGame()};
};

TEST_F(SequencerTest, SoundSlotZeroStaysFreeAndTheTunePlays) {
  EXPECT_FALSE(e().sound.Slots[0].InUse);
  moMusic::PlayMidi(e(), "music1.mid", true);
  EXPECT_EQ(Mode(), "playing");
  EXPECT_GT(Envelope(h, 2)[0], kAudible);
  EXPECT_TRUE(h.window().queue.empty());
}

TEST_F(SequencerTest, ALoopingTuneStartsAgainAtEachNotification) {
  moMusic::PlayMidi(e(), "music1.mid", true);
  for (int round = 0; round < 2; ++round) {
    std::vector<int> peaks = Envelope(h, 15);
    EXPECT_GT(peaks[0], kAudible) << "round " << round;
    EXPECT_LT(peaks[14], kAudible) << "round " << round;
    EXPECT_EQ(Mode(), "stopped");
    TwoTurns();
    EXPECT_EQ(Mode(), "playing") << "round " << round;
    EXPECT_EQ(e().music.MidiPlaying, 1);
  }
}

TEST_F(SequencerTest, ASinglePlayClosesTheSequencerAtItsNotification) {
  moMusic::PlayMidi(e(), "music1.mid", false);
  Envelope(h, 15);
  h.Turn();
  ASSERT_EQ(h.window().queue.size(), 1u);
  EXPECT_EQ(h.window().queue.front().message, platform::MM_MCINOTIFY);
  EXPECT_EQ(h.window().queue.front().wParam, platform::MCI_NOTIFY_SUCCESSFUL);
  h.Turn();
  EXPECT_EQ(e().music.MidiPlaying, 0);
  EXPECT_EQ(Mode(), "") << "the sequencer is closed";
  Envelope(h, 15);
  TwoTurns();
  EXPECT_TRUE(h.window().queue.empty());
}

TEST_F(SequencerTest, ASecondPlayClosesTheFirstBeforeOpening) {
  WriteGameFile(h, "music2.mid", OneNoteTune(100, 500));
  moMusic::PlayMidi(e(), "music1.mid", true);
  moMusic::PlayMidi(e(), "music2.mid", false);
  EXPECT_EQ(Mode(), "playing");
  // The second tune is the one that plays: it ends after half a second, once.
  Envelope(h, 8);
  EXPECT_EQ(Mode(), "stopped");
  TwoTurns();
  EXPECT_EQ(e().music.MidiPlaying, 0);
}

TEST_F(SequencerTest, StopClosesItAndNoNotificationFollows) {
  moMusic::PlayMidi(e(), "music1.mid", true);
  moMusic::Stop(e());
  EXPECT_EQ(e().music.MidiPlaying, 0);
  EXPECT_EQ(Mode(), "");
  EXPECT_LT(Envelope(h, 2)[1], kAudible);
  TwoTurns();
  EXPECT_TRUE(h.window().queue.empty());
}

TEST_F(SequencerTest, ADamagedFileOpensNothing) {
  WriteGameFile(h, "music3.mid", std::vector<uint8_t>(64, 0x4D));
  moMusic::PlayMidi(e(), "music3.mid", true);
  EXPECT_EQ(Mode(), "");
  EXPECT_EQ(Peak(h.platform().nullAudio().RenderMs(300)), 0);
  TwoTurns();
  EXPECT_TRUE(h.dialog().boxes.empty());
}

TEST_F(SequencerTest, AFileTooLargeToReadOpensNothing) {
  const std::vector<uint8_t> tune = OneNoteTune(100, 1000);
  for (uint64_t size : {kSparseGigabytes64, platform::kLargestMidiFile + 1}) {
    ASSERT_TRUE(WriteSparseFile(h.folder() / "music2.mid", size, tune)) << size;
    moMusic::PlayMidi(e(), "music2.mid", true);
    EXPECT_EQ(Mode(), "") << size;
    EXPECT_EQ(Peak(h.platform().nullAudio().RenderMs(300)), 0) << size;
    moMusic::Stop(e());
  }
  EXPECT_TRUE(h.dialog().boxes.empty());
}

// The tune's bytes are the sequencer's while it holds them: they count against the load
// budget from the open until the close, and a tune the budget has no room for opens nothing.
TEST_F(SequencerTest, TheTuneCountsAgainstTheBudgetWhileTheSequencerHoldsIt) {
  const uint64_t tune = OneNoteTune(100, 1000).size();
  const uint64_t before = e().budget.Held();

  e().budget.SetLimit(before + tune - 1);
  moMusic::PlayMidi(e(), "music1.mid", true);
  EXPECT_EQ(Mode(), "") << "a tune beyond the budget is not opened";
  EXPECT_EQ(e().budget.Held(), before);
  EXPECT_EQ(Peak(h.platform().nullAudio().RenderMs(300)), 0);
  EXPECT_EQ(e().music.MidiPlaying, 1) << "as for a tune that cannot be opened";
  moMusic::Stop(e());
  EXPECT_EQ(e().budget.Held(), before);

  e().budget.SetLimit(before + tune);
  moMusic::PlayMidi(e(), "music1.mid", true);
  EXPECT_EQ(Mode(), "playing");
  EXPECT_EQ(e().budget.Held(), before + tune);
  // Played again, the tune replaces itself: it is counted once.
  moMusic::PlayMidi(e(), "music1.mid", true);
  EXPECT_EQ(Mode(), "playing");
  EXPECT_EQ(e().budget.Held(), before + tune);
  moMusic::Stop(e());
  EXPECT_EQ(e().budget.Held(), before);

  // A single play gives its bytes back when its end closes the sequencer.
  moMusic::PlayMidi(e(), "music1.mid", false);
  EXPECT_EQ(e().budget.Held(), before + tune);
  Envelope(h, 15);
  TwoTurns();
  EXPECT_EQ(Mode(), "");
  EXPECT_EQ(e().budget.Held(), before);

  // A file the sequencer refuses holds nothing either.
  WriteGameFile(h, "music3.mid", std::vector<uint8_t>(64, 0x4D));
  moMusic::PlayMidi(e(), "music3.mid", true);
  EXPECT_EQ(Mode(), "");
  EXPECT_EQ(e().budget.Held(), before);

  moMusic::PlayMidi(e(), "music1.mid", true);
  moMusic::Release(e());
  EXPECT_EQ(e().budget.Held(), before);
  EXPECT_TRUE(h.dialog().boxes.empty());
}

TEST(SequencerWithoutSynthesizer, NothingPlaysAndNothingFails) {
  Harness h(SettingsOnlyGame());
  h.platform().nullMidi().unavailable = true;
  ASSERT_TRUE(h.StartRunning());
  Engine& e = h.engine();
  EXPECT_EQ(e.music.DirectMusicReady, 0);
  EXPECT_FALSE(e.sound.Slots[0].InUse);
  WriteGameFile(h, "music1.mid", OneNoteTune(100, 1000));
  moMusic::PlayMidi(e, "music1.mid", true);
  EXPECT_EQ(Peak(h.platform().nullAudio().RenderMs(300)), 0);
  h.Turns(3);
  EXPECT_TRUE(h.dialog().boxes.empty());
}

}  // namespace
