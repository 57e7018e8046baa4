// A media stream whose file stops giving data (a slow disk, a file that stalls in the
// decoder) holds up nothing but itself: the mixer goes on mixing the other sounds, the main
// thread's calls return, the stream plays silence meanwhile and goes on where it stopped
// once its data comes.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "harness/stalling_stream.h"
#include "platform/media/media_sound.h"
#include "platform/media/sound_stream.h"
#include "platform/null/null_audio.h"

namespace {

using namespace std::chrono_literals;

// A generous bound for what must not wait on the file at all.
constexpr auto kWatchdog = 5s;

// Runs `f` on a thread of its own; false when it has not returned within the watchdog's
// bound (it is then left to finish once the stream is released).
template <class F>
bool ReturnsPromptly(std::vector<std::future<void>>& late, F f) {
  auto done = std::async(std::launch::async, f);
  if (done.wait_for(kWatchdog) == std::future_status::ready) return true;
  late.push_back(std::move(done));
  return false;
}

TEST(MediaStall, AStalledStreamHoldsUpNeitherTheMixerNorTheMainThread) {
  platform::NullAudio audio(8000);
  audio.mixer().SetSourceWait(0ms);  // as a device's thread: it never waits for a source
  platform::MediaFile media;
  media.format = {1, 1, 8000, 16000, 2, 16};
  media.frames = 8000 * 60;
  auto gate = std::make_shared<platform::StallingStream::Gate>();
  auto sound = platform::MakeStreamedSound(
      audio, media,
      std::make_unique<platform::StallingStream>(gate, 8000));  // a second, then a stall
  ASSERT_NE(sound, nullptr);

  // Another voice: one second of a level of its own, looping.
  std::vector<uint8_t> level(16000, 0);
  for (size_t i = 0; i < level.size(); i += 2) level[i] = 100;
  auto other = audio.mixer().CreateSharedBuffer(
      media.format, std::make_shared<const std::vector<uint8_t>>(std::move(level)), false);
  ASSERT_NE(other, nullptr);
  other->Play(true);

  std::vector<std::future<void>> late;
  struct Release {
    std::shared_ptr<platform::StallingStream::Gate> gate;
    std::vector<std::future<void>>& late;
    ~Release() {
      gate->Open();
      for (auto& f : late) f.wait();
    }
  } release{gate, late};

  sound->Start();
  // Its first second plays (given a moment to be decoded), then the file stalls.
  gate->Stalled(2000ms);
  std::vector<int16_t> mix;
  ASSERT_TRUE(ReturnsPromptly(late, [&] { mix = audio.Render(4000); }));
  EXPECT_EQ(mix[200], platform::StallingStream::kLevel + 100);
  ASSERT_TRUE(ReturnsPromptly(late, [&] { mix = audio.Render(8000); }));
  // The stalled stream is silent: the other voice alone is heard, and goes on.
  const auto tail = std::vector<int16_t>(mix.end() - 2000, mix.end());
  for (size_t i = 0; i < tail.size(); ++i) ASSERT_EQ(tail[i], 100) << "sample " << i;
  // Its position holds where its data stopped.
  int64_t position = 0;
  ASSERT_TRUE(ReturnsPromptly(late, [&] { position = sound->Position(); }));
  EXPECT_LE(position, platform::kMediaUnitsPerSecond + platform::kMediaUnitsPerSecond / 10);

  // Every call of the main thread returns while the file still stalls.
  ASSERT_TRUE(ReturnsPromptly(late, [&] {
    sound->Buffer().SetVolume(-600);
    sound->Halt();
    sound->Start();
    sound->Seek(platform::kMediaUnitsPerSecond * 30);
    (void)sound->Position();
    audio.Render(800);
  }));
  // And so does letting it go.
  ASSERT_TRUE(ReturnsPromptly(late, [&] { sound.reset(); }));
  ASSERT_TRUE(ReturnsPromptly(late, [&] { audio.Render(800); }));
}

}  // namespace
