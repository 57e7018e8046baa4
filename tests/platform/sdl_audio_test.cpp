// The SDL sound output headless: under the dummy driver it opens and mixes on its own
// thread; with no usable driver at all the mixer runs into the null output instead.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

platform::WaveFormat Mono16() {
  platform::WaveFormat f;
  f.channels = 1;
  f.samplesPerSec = 22050;
  f.bitsPerSample = 16;
  f.blockAlign = 2;
  f.avgBytesPerSec = 44100;
  return f;
}

void PlayAndRelease(platform::Audio& audio) {
  auto b = audio.mixer().CreateBuffer(Mono16(), 44100, false);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->Play(true));
  EXPECT_TRUE(b->SetVolume(-600));
  EXPECT_TRUE(b->Stop());
}

TEST(SdlAudio, OpensTheDummyDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto audio = platform::sdl::OpenAudio();
  ASSERT_TRUE(audio);
  EXPECT_TRUE(audio->HasDevice());
  PlayAndRelease(*audio);
}

TEST(SdlAudio, NoDriverFallsBackToTheSilentNullOutput) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto audio = platform::sdl::OpenAudio();
  ASSERT_TRUE(audio);
  EXPECT_FALSE(audio->HasDevice());
  PlayAndRelease(*audio);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
