// Ogg streams: the one-second looping buffer refilled half by half, only when the play call
// comes, compared with what the decoder gives for the same file.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/bytes.h"
#include "harness/case_names.h"
#include "media/sound/mo_sound.h"
#include "media/sound/ogg_file.h"
#include "sound_fixture.h"

namespace {

const std::filesystem::path kOggFolder = "/usr/share/sounds/freedesktop/stereo";

// The whole stream as the decoder gives it, as interleaved 16-bit samples.
std::vector<int16_t> DecodeAll(const std::filesystem::path& path, int& channels, uint32_t& rate) {
  moSound::OggFile ogg;
  EXPECT_TRUE(ogg.Open(path)) << path;
  channels = ogg.Channels();
  rate = ogg.Rate();
  std::vector<uint8_t> bytes, chunk(4096);
  // Read gives the number of bytes decoded, which may be less than asked; zero at the end or a
  // negative error ends the loop.
  for (long n; (n = ogg.Read(chunk.data(), 4096)) > 0;)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = LoadI16(&bytes[2 * i]);
  return samples;
}

// Sample `frame` of the left channel (mono files sound on both sides alike).
int16_t LeftOf(const std::vector<int16_t>& samples, int channels, size_t frame) {
  // Frames past the end give 0, the silence expected after a tune that does not loop.
  size_t i = frame * channels;
  return i < samples.size() ? samples[i] : 0;
}

// A stream test whose null output runs at the file's own rate, so frames map one to one.
class StreamTest : public SoundTest {
 protected:
  // Without resampling, an output frame can be compared with a decoded sample for equality rather
  // than within a tolerance.
  StreamTest(uint32_t rate = 44100) : SoundTest({}, rate) {}

  // Loads with one voice into block_, replacing the block of an earlier load. A failure is
  // reported here, but the negative slot is still returned, so callers assert on it before using
  // it.
  int Load(const std::string& name) {
    int s = moSound::LoadObjectOgg(e(), name, block_, 1);
    EXPECT_GE(s, 0) << name << ": " << LastMessage();
    return s;
  }
  // `seconds` of play at 60 calls a second, 1/60 s rendered after each call.
  std::vector<int16_t> Drive(int s, double seconds, bool loop) {
    std::vector<int16_t> mix;
    uint32_t rate = out().mixer().OutputRate();
    int calls = static_cast<int>(seconds * 60);
    for (int k = 0; k < calls; ++k) {
      // The play call comes before each render because it is also what refills the buffer;
      // rendering longer than half a second without it would replay old samples.
      moSound::PlayStream(e(), s, block_.get(), loop, -1);
      // The difference of two running totals spreads the remainder, so no frames are lost. At 8000
      // Hz the calls render 133, 133 and 134 frames, and 60 calls make exactly 8000. The products
      // are 64-bit so that long runs do not overflow.
      uint32_t n = static_cast<uint32_t>(uint64_t(k + 1) * rate / 60 - uint64_t(k) * rate / 60);
      auto part = out().Render(n);
      mix.insert(mix.end(), part.begin(), part.end());
    }
    return mix;
  }
  std::unique_ptr<moSound::StreamBlock> block_;
};

TEST_F(StreamTest, BufferHoldsOneSecondInTwoHalves) {
  auto files = LinkAll(kOggFolder, ".oga");
  if (files.empty()) GTEST_SKIP() << "needs sound-theme-freedesktop";
  for (const auto& [name, real] : files) {
    int s = moSound::LoadObjectOgg(e(), name, block_, 1);
    ASSERT_GE(s, 0) << real << ": " << LastMessage();
    int channels = 0;
    uint32_t rate = 0;
    auto samples = DecodeAll(real, channels, rate);
    const platform::SoundBuffer& v = *slot(s).Voices[0];
    // One second of 16-bit samples: channels times 2 bytes times the rate.
    EXPECT_EQ(v.Size(), uint32_t(channels) * 2 * rate) << real;
    // A half must hold whole frames, or a refill would begin in the middle of one.
    EXPECT_EQ(block_->HalfSize % (channels * 2), 0u) << real;
    // Rounding a half down to whole frames may leave up to one frame over at the end. For 11025 Hz
    // mono the buffer is 22050 bytes, a half is 11024 and 2 bytes remain. The subtraction is
    // unsigned, so halves that are too large wrap to a huge number and fail as well.
    EXPECT_LE(v.Size() - 2 * block_->HalfSize, uint32_t(channels) * 2) << real;
    EXPECT_EQ(slot(s).BaseFrequency, rate) << real;
    // Prefilled with the first second, silence after a shorter tune.
    auto bytes = Contents(*slot(s).Voices[0]);
    // A step of 97 samples keeps the check quick, and being odd it visits left and right in turn
    // in stereo files.
    for (size_t i = 0; i < bytes.size() / 2; i += 97)
      ASSERT_EQ(LoadI16(&bytes[2 * i]), i < samples.size() ? samples[i] : 0) << real << " " << i;
    block_.reset();
    // Releasing the slot in each round lets the loop go through more files than there are slots.
    moSound::ReleaseObject(e(), s);
  }
}

TEST_F(StreamTest, StereoAt44100HasHalvesOf88200Bytes) {
  auto files = LinkAll(kOggFolder, ".oga");
  auto it = std::find_if(files.begin(), files.end(),
                         [](auto& f) { return f.second.filename() == "phone-incoming-call.oga"; });
  if (it == files.end()) GTEST_SKIP() << "needs sound-theme-freedesktop";
  int s = Load(it->first);
  ASSERT_GE(s, 0);
  // 44100 frames of 4 bytes make 176400, half of that 88200. NextHalf 0 means the first half is
  // the next one to be refilled, once playing has moved on to the second.
  EXPECT_EQ(slot(s).Voices[0]->Size(), 176400u);
  EXPECT_EQ(block_->HalfSize, 88200u);
  EXPECT_EQ(block_->NextHalf, 0);
}

struct DrivenCase {
  const char* file;
  uint32_t rate;
  double seconds;
};

// The output rate has to be known when the fixture is constructed, so it is taken from the test
// parameter there and not in the test body.
class DrivenStream : public StreamTest, public ::testing::WithParamInterface<DrivenCase> {
 protected:
  DrivenStream() : StreamTest(GetParam().rate) {}
};

TEST_P(DrivenStream, OutputIsTheDecodedTuneAcrossManyHalves) {
  const DrivenCase& c = GetParam();
  if (!std::filesystem::exists(kOggFolder / c.file))
    GTEST_SKIP() << "needs sound-theme-freedesktop";
  // Copied under a fixed name, which also keeps clear of the limit on name length.
  std::filesystem::copy_file(kOggFolder / c.file, dir_.path() / "tune.oga");
  int channels = 0;
  uint32_t rate = 0;
  auto samples = DecodeAll(kOggFolder / c.file, channels, rate);
  // The fixture's output runs at the rate in the case table; if the installed file had another
  // one, the comparison frame by frame would mean nothing.
  ASSERT_EQ(rate, c.rate);
  int s = Load("tune.oga");
  ASSERT_GE(s, 0);
  auto mix = Drive(s, c.seconds, false);
  size_t frames = mix.size() / 2;
  // More than three seconds means more than six halves, so both halves have been overwritten
  // several times.
  ASSERT_GT(frames, size_t(3 * rate));
  for (size_t f = 0; f < frames; ++f) {
    ASSERT_EQ(mix[2 * f], LeftOf(samples, channels, f)) << "left at frame " << f;
    // Mono is heard on both sides alike; stereo takes the odd samples, with silence past the end.
    int16_t right = channels == 2 ? (2 * f + 1 < samples.size() ? samples[2 * f + 1] : 0)
                                  : LeftOf(samples, channels, f);
    ASSERT_EQ(mix[2 * f + 1], right) << "right at frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, DrivenStream,
                         ::testing::Values(DrivenCase{"alarm-clock-elapsed.oga", 48000, 4.0},
                                           DrivenCase{"phone-incoming-call.oga", 44100, 3.5},
                                           DrivenCase{"phone-outgoing-busy.oga", 8000, 3.5},
                                           DrivenCase{"service-login.oga", 22050, 3.5}),
                         [](const auto& info) { return CaseName(info.param.file); });

TEST_F(StreamTest, OneCallRepeatsTheFirstSecond) {
  auto files = LinkAll(kOggFolder, ".oga");
  auto it = std::find_if(files.begin(), files.end(),
                         [](auto& f) { return f.second.filename() == "phone-incoming-call.oga"; });
  if (it == files.end()) GTEST_SKIP() << "needs sound-theme-freedesktop";
  int s = Load(it->first);
  ASSERT_GE(s, 0);
  // A single play call: nothing refills the buffer afterwards, so three seconds of output are the
  // prefilled second three times over. Frame 44100 plays sample frame 0 again.
  moSound::PlayStream(e(), s, block_.get(), true, -1);
  auto mix = out().Render(3 * 44100);
  int channels = 0;
  uint32_t rate = 0;
  auto samples = DecodeAll(it->second, channels, rate);
  for (size_t f = 0; f < 3 * 44100; ++f)
    ASSERT_EQ(mix[2 * f], samples[2 * (f % 44100)]) << "frame " << f;
}

TEST_F(StreamTest, ShortLoopIsSilentAfterItInTheFirstSecondAndWrapsAfter) {
  // A 0.31 s tune: the fill at load time does not wrap, every refill does.
  auto files = LinkAll(kOggFolder, ".oga");
  auto it = std::find_if(files.begin(), files.end(),
                         [](auto& f) { return f.second.filename() == "message.oga"; });
  if (it == files.end()) GTEST_SKIP() << "needs sound-theme-freedesktop";
  int channels = 0;
  uint32_t rate = 0;
  auto tune = DecodeAll(it->second, channels, rate);
  ASSERT_EQ(rate, 44100u);
  size_t len = tune.size() / 2;
  // The tune has to end inside the first half, so that the load has already reached its end while
  // filling the buffer.
  ASSERT_LT(len, 22050u);
  int s = Load(it->first);
  ASSERT_GE(s, 0);
  auto mix = Drive(s, 3.0, true);
  for (size_t f = 0; f < 44100; ++f)
    ASSERT_EQ(mix[2 * f], f < len ? tune[2 * f] : 0) << "first second, frame " << f;
  // The load left the decoder at the end of the tune, so the first refill starts again at frame 0,
  // and that refill is heard from output frame 44100 on. Frame 44100 + len is the start of the
  // tune once more.
  for (size_t f = 44100; f < 3 * 44100; ++f)
    ASSERT_EQ(mix[2 * f], tune[2 * ((f - 44100) % len)]) << "frame " << f;
}

TEST_F(StreamTest, StopRewindsToTheStart) {
  auto files = LinkAll(kOggFolder, ".oga");
  auto it = std::find_if(files.begin(), files.end(),
                         [](auto& f) { return f.second.filename() == "phone-incoming-call.oga"; });
  if (it == files.end()) GTEST_SKIP() << "needs sound-theme-freedesktop";
  int channels = 0;
  uint32_t rate = 0;
  auto samples = DecodeAll(it->second, channels, rate);
  int s = Load(it->first);
  ASSERT_GE(s, 0);
  // By 1.3 s both halves hold sound from after the first second, so a stop that only moved the
  // play position back would play the wrong samples.
  Drive(s, 1.3, false);
  moSound::StopStream(e(), s, block_.get());
  EXPECT_FALSE(slot(s).Voices[0]->IsPlaying());
  EXPECT_EQ(block_->NextHalf, 0);
  // Running past one second checks the refilled buffer and also the decoder position, since the
  // first refill is heard from there.
  auto mix = Drive(s, 1.2, false);
  for (size_t f = 0; f < mix.size() / 2; ++f)
    ASSERT_EQ(mix[2 * f], LeftOf(samples, channels, f)) << "frame " << f;
}

class StreamAt48k : public StreamTest {
 protected:
  StreamAt48k() : StreamTest(48000) {}
};

TEST_F(StreamAt48k, PauseKeepsTheDecoderPosition) {
  // Stopping the voices (the pause) does not rewind the decoder: the next play restarts the
  // buffer at its start and the refills go on from where the decoder stands.
  auto files = LinkAll(kOggFolder, ".oga");
  auto it = std::find_if(files.begin(), files.end(),
                         [](auto& f) { return f.second.filename() == "alarm-clock-elapsed.oga"; });
  if (it == files.end()) GTEST_SKIP() << "needs sound-theme-freedesktop";
  int channels = 0;
  uint32_t rate = 0;
  auto tune = DecodeAll(it->second, channels, rate);
  ASSERT_EQ(rate, 48000u);
  int s = Load(it->first);
  ASSERT_GE(s, 0);
  // 0.6 s is past the middle of the buffer, so one refill has happened and the second half is
  // next.
  Drive(s, 0.6, false);  // the first half now holds the tune's second second
  EXPECT_EQ(block_->NextHalf, 1);
  moSound::Stop(e(), s, -1);
  EXPECT_FALSE(slot(s).Voices[0]->IsPlaying());
  auto mix = Drive(s, 1.0, false);
  // The restart plays the first half, which holds tune frames 48000 to 71999, while the second
  // half is refilled with 72000 to 95999. The tune therefore jumps from 0.6 s to 1.0 s.
  for (size_t f = 0; f < 48000; ++f) ASSERT_EQ(mix[2 * f], tune[2 * (48000 + f)]) << "frame " << f;
}

TEST_F(StreamTest, LoadFailures) {
  // A valid wave file under an Ogg name: it opens as a file but not as Ogg.
  WriteFile("not.ogg", WavFile(1, 22050, {1, 2, 3}));
  struct Case {
    std::string name;
    int voices;
    const char* message;  // nullptr: fails silently
    bool blockHandedOut;
  } cases[] = {
      {"missing.ogg", 1, nullptr, true},
      {"not.ogg", 1, nullptr, true},
      {"not.ogg", 11, "ミックス数が多過ぎます", false},
      {std::string(31, 'o'), 1, "ファイル名またはリソース名が長すぎます", false},
  };
  // The same bad file is silent with 1 voice and shows a message with 11, so the voice count is
  // checked before the file is opened. Those early refusals hand out no block; a failed open does,
  // although the load returns -1.
  for (const Case& c : cases) {
    // Emptied each round, so a block found afterwards comes from this load.
    block_.reset();
    size_t before = boxes().size();
    EXPECT_EQ(moSound::LoadObjectOgg(e(), c.name, block_, c.voices), -1) << c.name;
    EXPECT_EQ(boxes().size(), before + (c.message ? 1 : 0)) << c.name;
    if (c.message) {
      EXPECT_EQ(LastMessage(), c.message) << c.name;
    }
    EXPECT_EQ(bool(block_), c.blockHandedOut) << c.name;
    EXPECT_FALSE(slot(0).InUse);
  }
}

TEST_F(StreamTest, CallsWithoutBlockOrSlotDoNothing) {
  moSound::PlayStream(e(), 0, nullptr, true, -1);
  moSound::StopStream(e(), 0, nullptr);
  // A block with no open file, as a failed load hands out.
  moSound::StreamBlock empty;
  moSound::PlayStream(e(), -1, &empty, true, -1);  // a failed open stores slot -1
  moSound::StopStream(e(), -1, &empty);
  moSound::PlayStream(e(), 69, &empty, true, -1);
  bool ended = false;
  // With nothing to decode both calls return 0 and report the end, so a caller that loops until
  // the end stops. A null buffer is accepted here.
  EXPECT_EQ(moSound::DecodeOgg(&empty, nullptr, 100, true, ended), 0u);
  EXPECT_TRUE(ended);
  std::vector<uint8_t> buffer(100, 0xAA);
  ended = false;
  EXPECT_EQ(moSound::DecodeOgg(&empty, buffer.data(), 100, true, ended), 0u);
  EXPECT_TRUE(ended);
  // The buffer is zeroed even though nothing was decoded, so leftover bytes are not played as
  // noise.
  EXPECT_EQ(buffer, std::vector<uint8_t>(100, 0));
}

}  // namespace
