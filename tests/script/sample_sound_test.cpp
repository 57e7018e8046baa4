// The sample game's sounds: a looping background tune kept fed by a script every frame, and
// a beep when Z is pressed, in the scene the loader builds from the sample's description.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine.h"
#include "gamedata/game.h"
#include "harness/harness.h"
#include "harness/temp_dir.h"
#include "media/draw/mo_draw.h"
#include "media/sound/mo_sound.h"
#include "platform/null/null_platform.h"
#include "scene/scene_file.h"
#include "scene/scene_loader.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace {

// Root mean square of the left channel over frames [from, to).
double Loudness(const std::vector<int16_t>& left, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(left[i]) * double(left[i]);
  return std::sqrt(sum / double(to - from));
}

TEST(SampleGame, TheTuneLoopsAndZBeeps) {
  gamedata::Game game = SampleGame();
  std::string error;
  TempDir dir;
  ASSERT_TRUE(game.Write(dir.path(), &error)) << error;
  platform::NullPlatform p(dir.path());
  p.audio = std::make_unique<platform::NullAudio>(22050);
  Engine e(p);
  e.shell.AppActive = 1;
  e.shell.FullScreenFlag = 0;
  ASSERT_EQ(moDraw::Screen(e, 640, 480, 1), 1);  // the display, and the sound layer with it
  ASSERT_TRUE(e.sound.Ready);
  InitVarGetterTable(e);
  InitVarSetterTable(e);
  InitCommandTable(e);
  ReadSceneFile(e, "scene.scn");
  e.script.sScene = 2;  // the game scene, after the title
  int loaded = 0;
  for (int i = 0; i < 100 && loaded == 0; ++i) loaded = LoadSceneStep(e);
  ASSERT_EQ(loaded, 1);
  for (const auto& box : p.nullDialog().boxes) ADD_FAILURE() << box.text;
  ASSERT_EQ(e.scene.SoundTable.size(), 1u);
  ASSERT_EQ(e.scene.AudioTable.size(), 1u);
  const int beep = e.scene.SoundTable[0];
  ASSERT_GE(beep, 0);
  ASSERT_EQ(e.scene.AudioTable[0].Type, kAudioOgg);
  ASSERT_GE(e.scene.AudioTable[0].SoundSlot, 0);

  // 3 s of frames, the script run once a frame and 1/60 s mixed after it; Z is pressed on
  // frame 30 and held.
  const int star = 2;
  platform::NullAudio& out = p.nullAudio();
  platform::SoundBuffer& beepVoice = *e.sound.Slots[size_t(beep)].Voices[0];
  std::vector<int16_t> left;
  for (int frame = 0; frame < 180; ++frame) {
    e.script.sCtB2_Z = frame < 30 ? 0 : frame - 29;
    MotionScript(e, star);
    if (frame == 30) {
      EXPECT_TRUE(beepVoice.IsPlaying());
      EXPECT_EQ(beepVoice.CurrentPosition(), 0u);
    }
    if (frame == 29) {
      EXPECT_FALSE(beepVoice.IsPlaying());
    }
    std::vector<int16_t> mix = out.Render(uint32_t((frame + 1) * 22050 / 60 - frame * 22050 / 60));
    for (size_t i = 0; i < mix.size(); i += 2) left.push_back(mix[i]);
  }
  // Held, Z beeps once: the beep ran on and ended instead of restarting every frame.
  EXPECT_FALSE(beepVoice.IsPlaying());
  // The 2 s tune sounds through its first second, and again after it wrapped.
  EXPECT_GT(Loudness(left, 22050 / 10, 22050 / 2), 1000.0);
  EXPECT_GT(Loudness(left, 22050 * 21 / 10, 22050 * 28 / 10), 1000.0);
}

}  // namespace
