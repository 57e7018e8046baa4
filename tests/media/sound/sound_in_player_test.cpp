// The sound layer inside the whole player on the null platform: it starts with the display
// and follows the window's activation.
#include <gtest/gtest.h>

#include <fstream>

#include "harness/harness.h"
#include "media/sound/mo_sound.h"
#include "sound_fixture.h"

namespace {

TEST(SoundInPlayer, StartsReadyAndFallsSilentWhileInactive) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning());
  Engine& e = h.engine();
  EXPECT_TRUE(e.sound.Ready);
  auto wav = WavFile(1, 44100, std::vector<int16_t>(44100, 3000));
  std::ofstream(h.folder() / "loop.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
  int s = moSound::LoadObject(e, "loop.wav", 1);
  ASSERT_GE(s, 0);
  moSound::PlayLoop(e, s, -1);
  auto& out = h.platform().nullAudio();
  EXPECT_EQ(out.Render(10)[4], 3000);

  h.Post(platform::WM_ACTIVATEAPP, 0);
  h.Turn();
  EXPECT_EQ(out.Render(10)[4], 0);
  h.Post(platform::WM_ACTIVATEAPP, 1);
  h.Turn();
  EXPECT_EQ(out.Render(10)[4], 3000);

  h.Post(platform::WM_CLOSE);
  EXPECT_TRUE(h.RunUntilQuit());
  EXPECT_FALSE(e.sound.Ready);
  EXPECT_FALSE(e.sound.Slots[s].InUse);
}

}  // namespace
