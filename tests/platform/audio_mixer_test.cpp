// The mixer on the null output: cursor, looping, volume, pan, resampling and focus, read
// back from the rendered samples.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/null/null_audio.h"

namespace {

using platform::LockSpans;
using platform::NullAudio;
using platform::SoundBuffer;
using platform::WaveFormat;

WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits = 16) {
  WaveFormat f;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  // Bytes per frame over all channels: 4 for 16-bit stereo. The division is whole, so one channel
  // of 4 bits gives 0.
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = f.blockAlign * rate;
  return f;
}

// A 16-bit buffer holding `samples` (interleaved when stereo).
std::unique_ptr<SoundBuffer> Buffer16(NullAudio& out, uint16_t channels, uint32_t rate,
                                      const std::vector<int16_t>& samples,
                                      bool globalFocus = false) {
  auto b = out.mixer().CreateBuffer(Pcm(channels, rate), uint32_t(samples.size() * 2), globalFocus);
  // EXPECT and an early return, because a fatal ASSERT needs a function returning void. The caller
  // receives the null pointer.
  EXPECT_TRUE(b);
  if (!b) return b;
  LockSpans spans;
  // A size of 0 locks the whole buffer, so everything lies in the first span.
  EXPECT_TRUE(b->Lock(0, 0, spans));
  std::memcpy(spans.first, samples.data(), spans.firstBytes);
  EXPECT_TRUE(b->Unlock(spans));
  return b;
}

std::vector<int16_t> Constant(size_t n, int16_t v) { return std::vector<int16_t>(n, v); }

// Rendered output is interleaved stereo, also for mono buffers: frame n has its left sample at 2n
// and its right one at 2n + 1.
int16_t Left(const std::vector<int16_t>& out, size_t frame) { return out[2 * frame]; }
int16_t Right(const std::vector<int16_t>& out, size_t frame) { return out[2 * frame + 1]; }

TEST(Mixer, PlayCursorAfterOneSecondAtChangedFrequency) {
  NullAudio out(44100);
  auto b = Buffer16(out, 1, 22050, Constant(44100, 1000));
  ASSERT_TRUE(b->SetFrequency(12050));
  ASSERT_TRUE(b->Play(true));
  out.Render(44100);
  // The position counts bytes of the buffer, not output frames. One second at 12050 Hz uses 12050
  // mono frames of 2 bytes; the buffer holds 44100 frames, so it has not wrapped yet.
  EXPECT_EQ(b->CurrentPosition(), 12050u * 2);
  // The cursor moves with every mix block, not only at the end of a long render.
  out.Render(1024);
  // 1024 output frames are about 280 source frames, or some 560 bytes.
  EXPECT_GT(b->CurrentPosition(), 12050u * 2);
}

TEST(Mixer, PanAttenuatesOnlyTheOtherSide) {
  struct Case {
    // In hundredths of a decibel, and negative pans to the left. -600 takes 6 dB off the right
    // side, a factor of 0.501, so 10000 becomes 5012 there while the left stays whole.
    int32_t pan;
    int leftExpected, rightExpected;
  } cases[] = {{-10000, 10000, 0}, {10000, 0, 10000}, {0, 10000, 10000}, {-600, 10000, 5012}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    NullAudio out;
    auto b = Buffer16(out, 1, 44100, Constant(4410, 10000));
    ASSERT_TRUE(b->SetPan(c.pan));
    b->Play(true);
    auto s = out.Render(100);
    EXPECT_NEAR(Left(s, 50), c.leftExpected, 2);
    EXPECT_NEAR(Right(s, 50), c.rightExpected, 2);
  }
}

TEST(Mixer, VolumeIsHundredthsOfADecibel) {
  struct Case {
    // The gain is 10 to the power of volume / 2000: -600 gives 0.501 and -2000 gives 0.1. At
    // -10000 the result must be silence within the tolerance.
    int32_t volume;
    double gain;
  } cases[] = {{0, 1.0}, {-600, 0.501}, {-2000, 0.1}, {-10000, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    NullAudio out;
    auto b = Buffer16(out, 2, 44100, Constant(8820, 20000));
    ASSERT_TRUE(b->SetVolume(c.volume));
    b->Play(true);
    auto s = out.Render(100);
    EXPECT_NEAR(Left(s, 10) / 20000.0, c.gain, 0.001);
    EXPECT_NEAR(Right(s, 10) / 20000.0, c.gain, 0.001);
  }
}

TEST(Mixer, OutOfRangeParametersAreRefusedAndTheOldValueKept) {
  NullAudio out;
  auto b = Buffer16(out, 1, 22050, Constant(100, 0));
  ASSERT_TRUE(b->SetVolume(-300));
  ASSERT_TRUE(b->SetPan(200));
  ASSERT_TRUE(b->SetFrequency(30000));
  // Volume runs from -10000 to 0, so there is no amplification and 1 is already refused.
  for (int32_t v : {1, 5000, -10001, INT32_MIN}) EXPECT_FALSE(b->SetVolume(v)) << v;
  for (int32_t p : {-10001, 10001}) EXPECT_FALSE(b->SetPan(p)) << p;
  for (uint32_t f : {0u, 99u, 100001u}) EXPECT_FALSE(b->SetFrequency(f)) << f;
  EXPECT_EQ(b->Volume(), -300);
  EXPECT_EQ(b->Pan(), 200);
  EXPECT_EQ(b->Frequency(), 30000u);
  // Both ends of the frequency range, 100 and 100000, are still valid.
  EXPECT_TRUE(b->SetFrequency(100));
  EXPECT_TRUE(b->SetFrequency(100000));
}

TEST(Mixer, ResamplesLinearly) {
  // A ramp played at half the output rate: every other output frame falls between two
  // samples and takes their mean.
  NullAudio out(44100);
  std::vector<int16_t> ramp;
  for (int i = 0; i < 64; ++i) ramp.push_back(int16_t(i * 100));
  auto b = Buffer16(out, 1, 22050, ramp);
  b->Play(false);
  auto s = out.Render(130);
  // Frame 3 lies between samples 1 and 2, and the mean of 100 and 200 is 150. The check stops at
  // frame 125, the mean of the samples 62 and 63; the last frames have no further ramp sample to
  // lean on.
  for (int i = 0; i < 126; ++i) EXPECT_NEAR(Left(s, i), i * 50, 1) << "frame " << i;
}

TEST(Mixer, SumsAndSaturates) {
  NullAudio out;
  auto a = Buffer16(out, 1, 44100, Constant(1000, 30000));
  auto b = Buffer16(out, 1, 44100, Constant(1000, 30000));
  auto c = Buffer16(out, 1, 44100, Constant(1000, -25000));
  auto d = Buffer16(out, 1, 44100, Constant(1000, -25000));
  a->Play(true);
  b->Play(true);
  auto s = out.Render(10);
  EXPECT_EQ(Left(s, 5), 32767);
  c->Play(true);
  d->Play(true);
  s = out.Render(10);
  // 60000 - 50000 leaves 10000. Clipping after each buffer would give 32767 - 50000 instead, far
  // below zero.
  EXPECT_EQ(Left(s, 5), 10000);  // summed wide first, saturated once
  a->Stop();
  b->Stop();
  s = out.Render(10);
  // With only the two negative buffers left the sum is -50000, which is cut off at the lower end.
  EXPECT_EQ(Left(s, 5), -32768);
}

TEST(Mixer, EightBitSamplesAreUnsigned) {
  NullAudio out;
  auto b = out.mixer().CreateBuffer(Pcm(2, 44100, 8), 200, false);
  ASSERT_TRUE(b);
  LockSpans spans;
  ASSERT_TRUE(b->Lock(0, 0, spans));
  for (uint32_t i = 0; i < spans.firstBytes; i += 2) {
    spans.first[i] = 0xFF;
    spans.first[i + 1] = 0x00;
  }
  b->Unlock(spans);
  b->Play(true);
  auto s = out.Render(10);
  // Silence is 128 in 8-bit samples, and a sample is widened by 256: 255 gives 127 * 256 and 0
  // gives -128 * 256.
  EXPECT_EQ(Left(s, 3), 127 * 256);
  EXPECT_EQ(Right(s, 3), -128 * 256);
}

TEST(Mixer, OneShotStopsAtItsEndAndStopKeepsThePosition) {
  NullAudio out;
  auto b = Buffer16(out, 1, 44100, Constant(1000, 5000));
  b->Play(false);
  out.Render(400);
  b->Stop();
  // 400 mono frames of 2 bytes. Stop does not rewind, so the second Play goes on from frame 400
  // with 600 frames left.
  EXPECT_EQ(b->CurrentPosition(), 800u);
  auto s = out.Render(100);
  EXPECT_EQ(Left(s, 50), 0);
  b->Play(false);
  s = out.Render(700);
  EXPECT_EQ(Left(s, 599), 5000);
  // The last sample came at output frame 599. From here on there is silence, and the buffer has
  // stopped by itself.
  EXPECT_EQ(Left(s, 600), 0);
  EXPECT_FALSE(b->IsPlaying());
}

TEST(Mixer, LoopingSoundIsSilentWhileInactiveAndComesBackFurtherOn) {
  NullAudio out;
  std::vector<int16_t> ramp;
  // The remainder keeps the ramp within 16 bits, while neighbouring values still differ, so a
  // shifted position shows up.
  for (int i = 0; i < 44100; ++i) ramp.push_back(int16_t(i % 30000));
  auto local = Buffer16(out, 1, 44100, ramp);
  auto global = Buffer16(out, 1, 44100, Constant(100, 7), /*globalFocus=*/true);
  local->Play(true);
  out.Render(1000);
  out.mixer().SetAppActive(false);
  auto s = out.Render(30000);
  for (int i = 0; i < 30000; i += 997) EXPECT_EQ(Left(s, i), 0);
  // 1000 frames heard plus 30000 silent ones: the cursor runs on although nothing is audible.
  EXPECT_EQ(local->CurrentPosition(), 31000u * 2);

  global->Play(true);
  s = out.Render(10);
  EXPECT_EQ(Left(s, 5), 7);  // a buffer with global focus sounds while inactive

  // Stopped so that its constant 7 is not added to the ramp compared below.
  global->Stop();
  out.mixer().SetAppActive(true);
  s = out.Render(20000);  // wraps past the end of the one-second loop
  // 31000 frames plus the 10 rendered for the global buffer. The last frame compared is 51009,
  // which wraps to 6909.
  EXPECT_EQ(Left(s, 0), ramp[31010]);
  EXPECT_EQ(Left(s, 19999), ramp[(31010 + 19999) % 44100]);
}

TEST(Mixer, LockWrapsIntoTwoSpans) {
  NullAudio out;
  auto b = Buffer16(out, 1, 44100, Constant(8, 0));
  LockSpans spans;
  // The buffer has 16 bytes, so 8 bytes from offset 12 split into 4 up to the end and 4 from the
  // start.
  ASSERT_TRUE(b->Lock(12, 8, spans));
  EXPECT_EQ(spans.firstBytes, 4u);
  ASSERT_NE(spans.second, nullptr);
  EXPECT_EQ(spans.secondBytes, 4u);
  LockSpans other;
  EXPECT_FALSE(b->Lock(0, 2, other));  // one lock at a time
  int16_t a[2] = {1, 2}, c[2] = {3, 4};
  std::memcpy(spans.first, a, 4);
  std::memcpy(spans.second, c, 4);
  ASSERT_TRUE(b->Unlock(spans));
  ASSERT_TRUE(b->Lock(0, 0, spans));
  std::vector<int16_t> all(8);
  std::memcpy(all.data(), spans.first, 16);
  b->Unlock(spans);
  // The first span covers samples 6 and 7, the second one samples 0 and 1, which is why 3 and 4
  // come first.
  EXPECT_EQ(all, (std::vector<int16_t>{3, 4, 0, 0, 0, 0, 1, 2}));
  // Offset 16 is just past the last byte and is refused, not wrapped to 0.
  EXPECT_FALSE(b->Lock(16, 2, spans));
}

TEST(Mixer, RefusesFormatsAndSizesItCannotPlay) {
  struct Case {
    const char* what;
    WaveFormat format;
    uint32_t bytes;
  } cases[] = {
      {"24-bit", Pcm(1, 44100, 24), 300},  {"three channels", Pcm(3, 44100), 600},
      {"rate below 100", Pcm(1, 99), 200}, {"rate above 100000", Pcm(1, 100001), 200},
      {"empty", Pcm(1, 44100), 0},         {"shorter than a frame", Pcm(2, 44100), 3},
  };
  for (const Case& c : cases) {
    NullAudio out;
    platform::AudioError error = platform::AudioError::None;
    // The error starts as None, so the check after this shows that the refusal also reported a
    // reason. The pointer may be left out, as the other calls here do.
    EXPECT_FALSE(out.mixer().CreateBuffer(c.format, c.bytes, false, &error)) << c.what;
    EXPECT_NE(error, platform::AudioError::None) << c.what;
  }
  WaveFormat adpcm = Pcm(1, 44100, 4);
  // Tag 2 stands for ADPCM in wave headers.
  adpcm.formatTag = 2;
  NullAudio out;
  EXPECT_FALSE(out.mixer().CreateBuffer(adpcm, 100, false));
}

TEST(Mixer, BufferMayOutliveItsOutput) {
  std::unique_ptr<SoundBuffer> b;
  {
    NullAudio out;
    b = Buffer16(out, 1, 44100, Constant(10, 1));
  }
  // The output and its mixer are gone by now. Calls on the buffer must still succeed, and so must
  // its destruction at the end of the test.
  EXPECT_TRUE(b->Play(true));
  EXPECT_TRUE(b->Stop());
}

}  // namespace

namespace {

TEST(Mixer, MixesOnAnotherThreadWhileTheMainThreadChangesBuffers) {
  // The output's thread renders while buffers come, go, play, stop and are written; every
  // crossing goes under the mixer's lock. A fixed amount of work on each side, no timing.
  NullAudio out;
  std::atomic<bool> done{false};
  std::thread mixing([&] {
    std::vector<int16_t> block(2 * 512);
    while (!done.load()) out.mixer().Render(block.data(), 512);
  });
  for (int round = 0; round < 200; ++round) {
    // Channels alternate between mono and stereo, and the buffer is 4096 bytes either way. It is
    // destroyed at the end of each round, possibly while the other thread is mixing.
    auto b = Buffer16(out, 1 + round % 2, 22050 + round, Constant(2048, int16_t(round)));
    b->Play(round % 3 != 0);
    b->SetVolume(-round);
    b->SetPan(round * 10);
    b->SetFrequency(11025 + round * 100);
    LockSpans spans;
    // Bytes 100 to 3099 lie within the buffer, and 100 is a whole number of frames for mono and
    // stereo alike.
    if (b->Lock(100, 3000, spans)) {
      std::memset(spans.first, 1, spans.firstBytes);
      if (spans.second) std::memset(spans.second, 2, spans.secondBytes);
      b->Unlock(spans);
    }
    (void)b->CurrentPosition();
    b->Stop();
  }
  done = true;
  // The thread uses out and done by reference, so it has to finish before either goes out of
  // scope.
  mixing.join();
  // Each destroyed buffer must have left the mixer's list, or the next render would reach freed
  // memory.
  EXPECT_EQ(out.mixer().BufferCount(), 0u);
}

}  // namespace
