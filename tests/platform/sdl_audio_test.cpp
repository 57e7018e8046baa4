// The SDL sound output headless: under the dummy driver it opens and mixes on its own
// thread; with no usable driver at all the mixer runs into the null output instead.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "harness/temp_dir.h"
#include "harness/test_films.h"
#include "platform/media/media.h"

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

// Without a device the film still runs on the real clock: its picture turns from red to blue
// after a second and it ends after two, while the game hears nothing. The test waits for
// both (the output runs on its own thread), giving up long after they are due.
TEST(SdlAudio, WithoutADeviceAFilmAdvancesAndEnds) {
  TempDir dir;
  platform::TestFilm film;
  film.width = 16;
  film.height = 12;
  film.colours.assign(10, 0xFF0000);
  film.colours.resize(20, 0x0000FF);
  if (!platform::WriteTestFilm(dir.path() / "film.avi", film))
    GTEST_SKIP() << "FFmpeg cannot write the film here";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto audio = platform::sdl::OpenAudio();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(audio);
  EXPECT_FALSE(audio->HasDevice());

  platform::Media media([] {});
  MemoryBudget budget;
  auto graph = media.Render(*audio, platform::OpenMediaFile(dir.path() / "film.avi"), budget);
  ASSERT_TRUE(graph);
  ASSERT_TRUE(graph->HasFilm());
  graph->SetNotify(true);
  ASSERT_TRUE(graph->Run());

  auto colour = [&] {
    uint32_t c = 0xFFFFFFFF;
    media.videoWindows.Compose([&](const platform::VideoPicture& p) { c = p.pixels[0]; });
    return c;
  };
  auto nearly = [](uint32_t got, uint32_t want) {
    if (got == 0xFFFFFFFF) return false;
    for (int shift : {0, 8, 16})
      if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 40) return false;
    return true;
  };
  EXPECT_TRUE(nearly(colour(), 0xFF0000)) << std::hex << colour();
  bool sawBlue = false, ended = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ended && std::chrono::steady_clock::now() < giveUp) {
    sawBlue = sawBlue || nearly(colour(), 0x0000FF);
    int32_t code = 0;
    while (graph->GetEvent(code)) ended = ended || code == platform::kMediaComplete;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(sawBlue) << "the picture stayed on " << std::hex << colour();
  EXPECT_TRUE(ended) << "the film never ended";
  graph.reset();
}

}  // namespace
