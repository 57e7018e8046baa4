// A fed buffer: the mixer asks its source for every frame just before playing it, in order,
// across the wrap of the buffer, at the buffer's own rate, also while the application is
// inactive and the buffer is silent.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "harness/case_names.h"
#include "platform/null/null_audio.h"

namespace {

// Writes 16-bit mono frames counting up from 1.
struct CountingSource : platform::StreamSource {
  int16_t next = 1;
  uint32_t frames = 0;
  void Produce(uint8_t* out, uint32_t bytes) override {
    for (uint32_t i = 0; i + 1 < bytes; i += 2) {
      int16_t v = next++;
      std::memcpy(out + i, &v, 2);
      ++frames;
    }
  }
};

platform::WaveFormat Mono16(uint32_t rate) {
  platform::WaveFormat f;
  f.channels = 1;
  f.bitsPerSample = 16;
  f.blockAlign = 2;
  f.samplesPerSec = rate;
  f.avgBytesPerSec = rate * 2;
  return f;
}

struct FeedCase {
  const char* title;
  uint32_t bufferFrames;
  uint32_t bufferRate;
  uint32_t renderFrames;
  uint32_t step;  // source frames per output frame
};
std::ostream& operator<<(std::ostream& os, const FeedCase& c) { return os << c.title; }

const FeedCase kCases[] = {
    {"at the output rate", 4410, 44100, 3000, 1},
    {"wrapping a short buffer many times", 64, 44100, 3000, 1},
    {"at twice the output rate", 4410, 88200, 3000, 2},
};

class FeedTest : public testing::TestWithParam<FeedCase> {};

TEST_P(FeedTest, PlaysEveryProducedFrameInOrder) {
  const FeedCase& c = GetParam();
  platform::NullAudio out(44100);
  auto buffer = out.mixer().CreateBuffer(Mono16(c.bufferRate), c.bufferFrames * 2, false);
  ASSERT_TRUE(buffer);
  auto source = std::make_shared<CountingSource>();
  buffer->SetStreamSource(source);
  buffer->Play(true);
  std::vector<int16_t> mixed;
  // Odd block sizes, so feeding does not line up with the mixer's blocks.
  for (uint32_t done = 0; done < c.renderFrames;) {
    uint32_t n = std::min<uint32_t>(317, c.renderFrames - done);
    std::vector<int16_t> block = out.Render(n);
    mixed.insert(mixed.end(), block.begin(), block.end());
    done += n;
  }
  for (uint32_t i = 0; i < c.renderFrames; ++i)
    ASSERT_EQ(mixed[2 * i], int16_t(1 + i * c.step)) << "output frame " << i;
  // Only a couple of frames were produced ahead of what was played.
  EXPECT_LE(source->frames, c.renderFrames * c.step + 2);
}

INSTANTIATE_TEST_SUITE_P(Sources, FeedTest, testing::ValuesIn(kCases), ByTitle());

TEST(StreamSource, KeepsProducingWhileInactiveAndSilent) {
  platform::NullAudio out(44100);
  auto buffer = out.mixer().CreateBuffer(Mono16(44100), 8820, false);
  auto source = std::make_shared<CountingSource>();
  buffer->SetStreamSource(source);
  buffer->Play(true);
  out.mixer().SetAppActive(false);
  std::vector<int16_t> silent = out.Render(1000);
  EXPECT_EQ(silent[2 * 999], 0);
  out.mixer().SetAppActive(true);
  EXPECT_EQ(out.Render(1)[0], 1001) << "the source moved on while silent";

  buffer->SetStreamSource(nullptr);
  buffer.reset();
  EXPECT_EQ(source.use_count(), 1);
}

}  // namespace
