// The media layer of the platform: files decoded by FFmpeg as they play, through mixer
// buffers fed just ahead of their cursors, and the end of a play reported once, also on the
// real platform.
#include "platform/media/media.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/bytes.h"
#include "harness/temp_dir.h"
#include "harness/test_films.h"
#include "platform/media/sound_stream.h"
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

// Every frame of a file's sound, read from its stream a piece at a time (at most `most`).
std::vector<uint8_t> ReadAll(const platform::MediaFile& media, size_t most = 64 << 20) {
  auto stream = platform::OpenSoundStream(media);
  if (!stream) return {};
  std::vector<uint8_t> out;
  std::vector<uint8_t> piece(size_t(1000) * media.format.blockAlign);
  while (out.size() < most) {
    uint32_t got = stream->Read(piece.data(), 1000);
    out.insert(out.end(), piece.begin(), piece.begin() + long(got * media.format.blockAlign));
    if (got < 1000) break;
  }
  return out;
}

TEST(MediaDecoder, EveryAlsaWavDecodesToItsOwnSamples) {
  auto files = FilesIn("/usr/share/sounds/alsa", ".wav");
  if (files.empty()) GTEST_SKIP() << "alsa-utils is not installed";
  for (const auto& path : files) {
    auto bytes = FileBytes(path);
    auto media = platform::OpenMediaFile(path);
    ASSERT_NE(media, nullptr) << path;
    EXPECT_EQ(media->format.channels, LoadU16(&bytes[22])) << path;
    EXPECT_EQ(media->format.samplesPerSec, LoadU32(&bytes[24])) << path;
    EXPECT_EQ(media->format.bitsPerSample, 16) << path;
    const auto data = WavData(bytes);
    EXPECT_EQ(media->frames, data.size() / media->format.blockAlign) << path;
    EXPECT_TRUE(ReadAll(*media) == data) << path << ": the samples differ";
  }
}

// A chained Ogg file whose second part has fewer channels than its first: the sound goes on
// through the change, each part heard.
TEST(MediaDecoder, SoundThatChangesItsChannelsMidwayGoesOn) {
  TempDir dir;
  platform::TestTune stereo, mono;
  stereo.vorbis = mono.vorbis = true;
  stereo.runs = {{1, 8000}};
  mono.runs = {{1, -8000}};
  mono.channels = 1;
  if (!platform::WriteTestTune(dir.path() / "a.ogg", stereo) ||
      !platform::WriteTestTune(dir.path() / "b.ogg", mono))
    GTEST_SKIP() << "FFmpeg cannot write Ogg Vorbis here";
  auto chained = FileBytes(dir.path() / "a.ogg");
  const auto second = FileBytes(dir.path() / "b.ogg");
  chained.insert(chained.end(), second.begin(), second.end());
  std::ofstream(dir.path() / "chained.ogg", std::ios::binary)
      .write(reinterpret_cast<const char*>(chained.data()), std::streamsize(chained.size()));
  auto media = platform::OpenMediaFile(dir.path() / "chained.ogg");
  ASSERT_NE(media, nullptr);
  ASSERT_EQ(media->format.channels, 2);
  const auto samples = ReadAll(*media);
  const size_t frames = samples.size() / 4;
  ASSERT_GT(frames, 44100u * 3 / 2);
  auto at = [&](size_t frame, int side) { return LoadI16(&samples[4 * frame + 2 * size_t(side)]); };
  for (int side : {0, 1}) {
    EXPECT_NEAR(at(22050, side), 8000, 400) << side;
    EXPECT_NEAR(at(frames - 22050, side), -8000 * 0.7071, 600) << side;
  }
}

TEST(MediaDecoder, EveryFreedesktopOggDecodesToSound) {
  auto files = FilesIn("/usr/share/sounds/freedesktop/stereo", ".oga");
  if (files.empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
  for (const auto& path : files) {
    auto media = platform::OpenMediaFile(path);
    ASSERT_NE(media, nullptr) << path;
    EXPECT_GE(media->format.channels, 1) << path;
    EXPECT_LE(media->format.channels, 2) << path;
    const auto samples = ReadAll(*media);
    EXPECT_GT(samples.size() / media->format.blockAlign, media->format.samplesPerSec / 20) << path;
    EXPECT_NEAR(double(samples.size() / media->format.blockAlign), double(media->frames),
                media->format.samplesPerSec / 10.0)
        << path << ": the length the file tells";
    bool heard = false;
    for (size_t i = 0; i + 1 < samples.size() && !heard; i += 2)
      heard = std::abs(LoadI16(&samples[i])) > 100;
    EXPECT_TRUE(heard) << path << " decodes to silence";
  }
}

// A 16-bit mono WAV file of `frames` frames counting up from 1, opened.
std::shared_ptr<const platform::MediaFile> Ramp(uint32_t frames, uint32_t rate) {
  static TempDir dir;
  std::vector<uint8_t> b(44 + size_t(frames) * 2);
  std::memcpy(&b[0], "RIFF", 4);
  StoreU32(&b[4], uint32_t(b.size() - 8));
  std::memcpy(&b[8], "WAVEfmt ", 8);
  StoreU32(&b[16], 16);
  StoreU16(&b[20], 1);
  StoreU16(&b[22], 1);
  StoreU32(&b[24], rate);
  StoreU32(&b[28], rate * 2);
  StoreU16(&b[32], 2);
  StoreU16(&b[34], 16);
  std::memcpy(&b[36], "data", 4);
  StoreU32(&b[40], frames * 2);
  for (uint32_t i = 0; i < frames; ++i) StoreI16(&b[44 + 2 * i], int16_t(i + 1));
  auto path = dir.path() / ("ramp" + std::to_string(frames) + "_" + std::to_string(rate) + ".wav");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return platform::OpenMediaFile(path);
}

TEST(MediaGraph, GraphsOfOneFileHaveCursorsOfTheirOwn) {
  platform::NullAudio audio(8000);
  int notified = 0;
  platform::Media media([&] { ++notified; });
  MemoryBudget budget;
  auto ramp = Ramp(100, 8000);
  ASSERT_NE(ramp, nullptr);
  auto a = media.Render(audio, ramp, budget);
  const uint64_t one = budget.Held();
  EXPECT_GT(one, 0u);  // every graph's buffers are charged
  auto b = media.Render(audio, ramp, budget);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(budget.Held(), 2 * one);
  a->Run();
  audio.Render(10);
  b->Run();
  auto mix = audio.Render(1);
  EXPECT_EQ(mix[0], 11 + 1);
  EXPECT_EQ(a->Duration(), 100 * 10000000 / 8000);
  a.reset();
  EXPECT_EQ(budget.Held(), one);
}

TEST(MediaGraph, TheEndIsReportedOnceAndOnlyWhenAskedToNotify) {
  platform::NullAudio audio(8000);
  int notified = 0;
  platform::Media media([&] { ++notified; });
  MemoryBudget budget;
  auto g = media.Render(audio, Ramp(100, 8000), budget);
  ASSERT_NE(g, nullptr);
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
  MemoryBudget budget;
  auto g = media.Render(audio, Ramp(100, 8000), budget);
  ASSERT_NE(g, nullptr);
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
  MemoryBudget budget;
  auto g = p->media->Render(*p->audio, platform::OpenMediaFile(wav[0]), budget);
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
      auto media = platform::OpenMediaFile(path);
      if (!media) {
        ++refused;
        continue;
      }
      SCOPED_TRACE(source.string() + ", " + d.what);
      EXPECT_GE(media->format.samplesPerSec, platform::kFrequencyMin);
      EXPECT_LE(media->format.samplesPerSec, platform::kFrequencyMax);
      // Its stream ends, however damaged, having given whole frames of what it holds.
      const auto samples = ReadAll(*media);
      EXPECT_EQ(samples.size() % media->format.blockAlign, 0u);
      decoded += !samples.empty();
      platform::NullAudio audio(44100);
      platform::Media player([] {});
      MemoryBudget budget;
      auto g = player.Render(audio, media, budget);
      ASSERT_NE(g, nullptr);
      g->Run();
      audio.Render(44100);
    }
  }
  EXPECT_GT(refused, 0);  // the shortest cuts are of no known format
  EXPECT_GT(decoded, 0);  // a half file still plays its first half
}

}  // namespace

namespace {

// A seek into a long stretch between key pictures decodes every picture on the way to the
// one asked for, but turns only the pictures shown into pixels.
TEST(FilmSeek, OnlyThePicturesShownAreConverted) {
  TempDir dir;
  platform::TestFilm film;
  film.codec = platform::FilmCodec::H264TenBit;
  film.keyInterval = 40;
  film.soundRate = 0;
  film.colours.assign(35, 0xFF0000);
  film.colours.resize(40, 0x0000FF);
  const auto path = dir.path() / "film.mov";
  if (!platform::WriteTestFilm(path, film)) GTEST_SKIP() << "FFmpeg cannot write H.264 here";
  auto media = platform::OpenMediaFile(path);
  ASSERT_NE(media, nullptr);
  ASSERT_NE(media->video, nullptr);
  auto decoder = platform::VideoDecoder::Open(*media->video);
  ASSERT_NE(decoder, nullptr);
  auto centre = [&](int64_t position) {
    const std::vector<uint32_t>* p = decoder->PictureAt(position);
    return p ? (*p)[size_t(24 * decoder->Width() + 32)] : 0xDEADu;
  };
  auto blue = [](uint32_t c) { return (c & 0xFF) > 0xC0 && (c >> 16 & 0xFF) < 0x40; };
  auto red = [](uint32_t c) { return (c >> 16 & 0xFF) > 0xC0 && (c & 0xFF) < 0x40; };
  constexpr int64_t kTenth = 1000000;  // 100-ns units
  struct Step {
    int64_t at;
    bool (*colour)(uint32_t);
    int64_t converted;                            // in all, after the step
  } const steps[] = {{36 * kTenth, blue, 1},      // sought 36 pictures in
                     {36 * kTenth + 5, blue, 1},  // the same picture again
                     {37 * kTenth, blue, 2},      // the next one
                     {39 * kTenth, blue, 3},      // two on: the one between is never shown
                     {0, red, 4}};                // back to the start
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    uint32_t c = centre(s.at);
    EXPECT_TRUE(s.colour(c)) << std::hex << c;
    EXPECT_EQ(decoder->PicturesConverted(), s.converted);
  }
}

}  // namespace
