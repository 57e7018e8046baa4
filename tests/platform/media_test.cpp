// The media layer of the platform: files decoded by FFmpeg, played through mixer buffers that
// share their samples, and the end of a play reported once, also on the real platform.
#include "platform/media/media.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/bytes.h"
#include "harness/temp_dir.h"
#include "platform/null/null_audio.h"
#include "platform/platform.h"

namespace {

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// The data chunk of a plain RIFF WAVE file.
std::vector<uint8_t> WavData(const std::vector<uint8_t>& b) {
  for (size_t p = 12; p + 8 <= b.size();) {
    uint32_t size = LoadU32(&b[p + 4]);
    if (std::equal(b.begin() + long(p), b.begin() + long(p) + 4, "data"))
      return {b.begin() + long(p) + 8,
              b.begin() + long(p + 8 + std::min<size_t>(size, b.size() - p - 8))};
    p += 8 + size + (size & 1);
  }
  return {};
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder,
                                           const std::string& extension) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == extension) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(MediaDecoder, EveryAlsaWavDecodesToItsOwnSamples) {
  auto files = FilesIn("/usr/share/sounds/alsa", ".wav");
  if (files.empty()) GTEST_SKIP() << "alsa-utils is not installed";
  for (const auto& path : files) {
    auto bytes = FileBytes(path);
    auto media = platform::DecodeMediaFile(path);
    ASSERT_NE(media, nullptr) << path;
    EXPECT_EQ(media->format.channels, LoadU16(&bytes[22])) << path;
    EXPECT_EQ(media->format.samplesPerSec, LoadU32(&bytes[24])) << path;
    EXPECT_EQ(media->format.bitsPerSample, 16) << path;
    EXPECT_TRUE(*media->samples == WavData(bytes)) << path << ": the samples differ";
  }
}

TEST(MediaDecoder, EveryFreedesktopOggDecodesToSound) {
  auto files = FilesIn("/usr/share/sounds/freedesktop/stereo", ".oga");
  if (files.empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
  for (const auto& path : files) {
    auto media = platform::DecodeMediaFile(path);
    ASSERT_NE(media, nullptr) << path;
    EXPECT_GE(media->format.channels, 1) << path;
    EXPECT_LE(media->format.channels, 2) << path;
    EXPECT_GT(media->Frames(), media->format.samplesPerSec / 20) << path;
    bool heard = false;
    for (size_t i = 0; i + 1 < media->samples->size() && !heard; i += 2)
      heard = std::abs(LoadI16(&(*media->samples)[i])) > 100;
    EXPECT_TRUE(heard) << path << " decodes to silence";
  }
}

// A decoded sound of `frames` mono frames counting up from 1.
std::shared_ptr<platform::DecodedMedia> Ramp(uint32_t frames, uint32_t rate) {
  auto m = std::make_shared<platform::DecodedMedia>();
  m->format = {1, 1, rate, rate * 2, 2, 16};
  auto s = std::make_shared<std::vector<uint8_t>>(size_t(frames) * 2);
  for (uint32_t i = 0; i < frames; ++i) StoreI16(&(*s)[2 * i], int16_t(i + 1));
  m->samples = s;
  return m;
}

TEST(MediaGraph, GraphsShareTheSamplesWithCursorsOfTheirOwn) {
  platform::NullAudio audio(8000);
  int notified = 0;
  platform::Media media([&] { ++notified; });
  auto ramp = Ramp(100, 8000);
  auto a = media.Render(audio, ramp);
  auto b = media.Render(audio, ramp);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(ramp->samples.use_count(), 3);  // no copies of the samples
  a->Run();
  audio.Render(10);
  b->Run();
  auto mix = audio.Render(1);
  EXPECT_EQ(mix[0], 11 + 1);
  EXPECT_EQ(a->Duration(), 100 * 10000000 / 8000);
}

TEST(MediaGraph, TheEndIsReportedOnceAndOnlyWhenAskedToNotify) {
  platform::NullAudio audio(8000);
  int notified = 0;
  platform::Media media([&] { ++notified; });
  auto g = media.Render(audio, Ramp(100, 8000));
  int32_t code = 0;
  g->Run();
  audio.Render(150);
  EXPECT_EQ(notified, 0);  // not asked to notify
  ASSERT_TRUE(g->GetEvent(code));
  EXPECT_EQ(code, platform::kMediaComplete);
  EXPECT_FALSE(g->GetEvent(code));
  EXPECT_TRUE(g->IsRunning());  // still running at its end, as a graph does
  EXPECT_EQ(g->Position(), g->Duration());

  g->SetNotify(true);
  g->SetPosition(0);  // running: plays again from the start
  EXPECT_EQ(audio.Render(1)[0], 1);
  audio.Render(500);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(g->GetEvent(code));
  EXPECT_FALSE(g->GetEvent(code));
  // Seeking a running graph to its end completes it at once; a stopped one does not.
  g->SetPosition(g->Duration());
  EXPECT_EQ(notified, 2);
  g->Stop();
  g->SetPosition(g->Duration());
  EXPECT_EQ(notified, 2);
  // Run at the end: done at once.
  g->Run();
  EXPECT_EQ(notified, 3);
}

TEST(MediaGraph, RefusedSettingsKeepTheOldOnes) {
  platform::NullAudio audio(8000);
  platform::Media media([] {});
  auto g = media.Render(audio, Ramp(100, 8000));
  struct Step {
    double rate;
    bool ok;
    double after;
  };
  for (const Step& s : {Step{2.0, true, 2.0}, Step{0.0001, false, 2.0}, Step{-1.0, false, 2.0},
                        Step{20.0, false, 2.0}, Step{0.5, true, 0.5}}) {
    EXPECT_EQ(g->SetRate(s.rate), s.ok) << s.rate;
    EXPECT_DOUBLE_EQ(g->Rate(), s.after) << s.rate;
  }
  EXPECT_FALSE(g->SetVolume(1));
  EXPECT_FALSE(g->SetVolume(-10001));
  EXPECT_EQ(g->Volume(), 0);
  EXPECT_FALSE(g->SetBalance(10001));
  EXPECT_EQ(g->Balance(), 0);
  EXPECT_FALSE(g->SetPosition(-1));
}

TEST(SdlMedia, TheEndOfAPlayArrivesAsTheWindowsMessage) {
  auto wav = FilesIn("/usr/share/sounds/alsa", ".wav");
  if (wav.empty()) GTEST_SKIP() << "alsa-utils is not installed";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("DISPLAY");
  TempDir dir;
  auto p = platform::MakeSdlPlatform(dir.path());
  ASSERT_NE(p->media, nullptr);
  platform::WindowSpec spec;
  spec.clientWidth = 320;
  spec.clientHeight = 240;
  ASSERT_TRUE(p->window->Create(spec));
  platform::Msg m;
  while (p->window->PeekMessage(m)) {
  }
  auto g = p->media->Render(*p->audio, platform::DecodeMediaFile(wav[0]));
  ASSERT_NE(g, nullptr);
  g->SetNotify(true);
  g->SetVolume(-10000);
  g->Run();
  g->SetPosition(g->Duration());  // the end, at once, without waiting for the device
  int events = 0;
  while (p->window->PeekMessage(m)) events += m.message == platform::WM_MEDIA_EVENT;
  EXPECT_EQ(events, 1);
  g.reset();
  p->window->Destroy();
}

}  // namespace

namespace {

TEST(SharedSoundBuffer, PlaysWithoutCopyingAndCannotBeLocked) {
  platform::Mixer mixer(8000);
  auto samples =
      std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 0, 2, 0, 3, 0});
  platform::WaveFormat mono{1, 1, 8000, 16000, 2, 16};
  auto b = mixer.CreateSharedBuffer(mono, samples, false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Size(), 6u);
  platform::LockSpans spans;
  EXPECT_FALSE(b->Lock(0, 0, spans));
  int ends = 0;
  b->SetEndCallback([&] { ++ends; });
  b->Play(true);  // a loop never ends
  std::vector<int16_t> out(20);
  mixer.Render(out.data(), 10);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[6], 1);  // round again
  b->SetCurrentPosition(0);
  b->Play(false);
  mixer.Render(out.data(), 10);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(b->IsPlaying());
  // Refused: no samples, or too few for one frame.
  EXPECT_EQ(mixer.CreateSharedBuffer(mono, nullptr, false), nullptr);
  EXPECT_EQ(mixer.CreateSharedBuffer(mono, std::make_shared<const std::vector<uint8_t>>(1), false),
            nullptr);
}

}  // namespace

namespace {

// Damaged copies of real files: cut short or with bytes overwritten. Each either fails to
// decode or gives whole frames of a format the mixer plays; none may crash.
TEST(MediaDecoder, DamagedFilesDecodeToWholeFramesOrNothing) {
  const std::filesystem::path sources[] = {"/usr/share/sounds/freedesktop/stereo/bell.oga",
                                           "/usr/share/sounds/alsa/Noise.wav"};
  TempDir dir;
  int decoded = 0, refused = 0;
  for (const auto& source : sources) {
    if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is not installed";
    const std::vector<uint8_t> original = FileBytes(source);
    struct Damage {
      const char* what;
      size_t keep;   // bytes kept from the start
      size_t every;  // overwrite one byte in this many (0: none)
    };
    const Damage damages[] = {{"cut to 4 bytes", 4, 0},
                              {"cut to 44 bytes", 44, 0},
                              {"cut to 200 bytes", 200, 0},
                              {"cut in half", original.size() / 2, 0},
                              {"a byte in 97 changed", original.size(), 97},
                              {"a byte in 7 changed", original.size(), 7}};
    for (const Damage& d : damages) {
      std::vector<uint8_t> bytes(original.begin(), original.begin() + long(d.keep));
      if (d.every)
        for (size_t i = 13; i < bytes.size(); i += d.every) bytes[i] ^= 0x5A;
      auto path = dir.path() / "damaged.bin";
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      auto media = platform::DecodeMediaFile(path);
      if (!media) {
        ++refused;
        continue;
      }
      ++decoded;
      SCOPED_TRACE(source.string() + ", " + d.what);
      EXPECT_EQ(media->samples->size() % media->format.blockAlign, 0u);
      EXPECT_GE(media->format.samplesPerSec, platform::kFrequencyMin);
      EXPECT_LE(media->format.samplesPerSec, platform::kFrequencyMax);
      platform::NullAudio audio(44100);
      platform::Media player([] {});
      auto g = player.Render(audio, media);
      ASSERT_NE(g, nullptr);
      g->Run();
      audio.Render(44100);
    }
  }
  EXPECT_GT(refused, 0);  // the shortest cuts hold no sound
  EXPECT_GT(decoded, 0);  // a half file still plays its first half
}

}  // namespace
