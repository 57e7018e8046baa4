// The tune commands on a media item reach the real media players: the file plays, changes
// volume and stops as the script says.
#include <gtest/gtest.h>

#include <cmath>

#include "media/music/media_players.h"
#include "sound_command_fixture.h"

namespace {

const std::filesystem::path kWav = "/usr/share/sounds/alsa/Front_Center.wav";

// Root mean square of the even-indexed samples only: {30, 0, 40, 0} gives sqrt((900 + 1600) / 2),
// about 35.4. An empty mix returns 0, since 0.0 / 0 would give NaN.
double Loudness(const std::vector<int16_t>& mix) {
  double sum = 0;
  for (size_t i = 0; i < mix.size(); i += 2) sum += double(mix[i]) * mix[i];
  return mix.empty() ? 0 : std::sqrt(sum / double(mix.size() / 2));
}

class MediaTuneCommandTest : public SoundCommandTest {
 protected:
  MediaTuneCommandTest() : SoundCommandTest(48000) { e.script.Tunes = &DefaultTuneDevices(); }
  void SetUp() override {
    // The skip returns from SetUp, so the copy, which would throw on a missing source, isn't
    // reached.
    if (!std::filesystem::exists(kWav)) GTEST_SKIP() << "alsa-utils is not installed";
    std::filesystem::copy_file(kWav, dir_.path() / "center.wav");
  }
  moMusic::MediaPlayer& player(int i) { return e.music.Media.Players[size_t(i)]; }
};

TEST_F(MediaTuneCommandTest, PlayVolumeAndStopReachThePlayer) {
  ASSERT_EQ(MediaOpen(e, "center.wav", 1), 0);
  ASSERT_EQ(MediaOpen(e, "CENTER.WAV", 1), 1);
  AddMedia(1);  // tune 0 is player 1
  ASSERT_TRUE(player(1).InUse);

  RunScript("CmdAudioPlay 0 0 1");
  EXPECT_EQ(player(1).Playing[0], 1);
  EXPECT_EQ(player(1).Looping[0], 1);
  // Player 0 has the same sound open, so its silence shows that tune 0 went to player 1.
  EXPECT_EQ(player(0).Playing[0], 0);
  EXPECT_GT(Loudness(out().Render(9600)), 50);

  RunScript("CmdAudioVolume 0 0 5000");
  // 0.9f lies just below 0.9, so the product is 4499.9999, the cast truncates it to 4499 and the
  // expected volume is -5501.
  EXPECT_EQ(player(1).Graphs[0]->Volume(), int32_t(5000 * double(0.9f)) - 10000);

  RunScript("CmdAudioStop 0");
  EXPECT_EQ(player(1).Playing[0], 0);
  EXPECT_EQ(Loudness(out().Render(4800)), 0);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
