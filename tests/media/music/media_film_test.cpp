// A tune record naming a film: its pictures are shown in the copy's video window, a child of
// the main window at the client area's top-left at the film's own size, over the game picture
// as it is presented, in step with the copy's sound; paused with it, gone when it stops or is
// released.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "harness/harness.h"
#include "harness/temp_dir.h"
#include "harness/test_films.h"
#include "media/music/media_player_fixture.h"
#include "media/music/media_players.h"
#include "platform/null/null_audio.h"
#include "platform/null/null_display.h"

namespace {

// Ten pictures a second, each of its own colour.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                        0xFF00FF, 0xFFFFFF, 0x808080, 0x804000, 0x004080};

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 12) return false;
  return true;
}

class FilmTest : public ::testing::Test {
 protected:
  void Start(int soundRate) {
    platform::TestFilm film;
    film.colours = kColours;
    film.soundRate = uint32_t(soundRate);
    Start(film);
  }
  void Start(const platform::TestFilm& film) {
    h_ = std::make_unique<Harness>(TunePlayingGame("film.avi", false));
    if (!platform::WriteTestFilm(h_->folder() / "film.avi", film))
      GTEST_SKIP() << "FFmpeg cannot write the film here";
    ASSERT_TRUE(h_->StartRunning());
    h_->Turns(2);
    ASSERT_TRUE(player().InUse);
    ASSERT_EQ(player().Playing[0], 1);
    for (const auto& box : h_->dialog().boxes) ADD_FAILURE() << box.text;
  }

  moMusic::MediaPlayer& player() { return h_->engine().music.Media.Players[0]; }
  platform::NullDisplay& display() { return h_->platform().nullDisplay(); }
  // Lets the sound play `ms` and runs one more frame.
  const platform::PresentedFrame& After(uint32_t ms) {
    h_->platform().nullAudio().RenderMs(ms);
    h_->Turns(1);
    return display().frames.back();
  }
  // The game picture of the last frame is the back buffer as it was drawn: the film is laid
  // over the screen, never into the back buffer.
  void ExpectGamePictureUntouched(const platform::PresentedFrame& f) {
    platform::Surface& back = *h_->engine().draw.BackBuffer;
    for (int y = 0; y < f.height; y += 7)
      for (int x = 0; x < f.width; x += 7) {
        uint32_t c = back.GetPixel(x, y);
        uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        ASSERT_EQ(f.At(x, y), rgb) << "at " << x << "," << y;
      }
  }
  // The film's picture of the frame: one window at the top-left, at the film's size, all of
  // one colour.
  void ExpectPicture(const platform::PresentedFrame& f, size_t picture, const char* when) {
    ASSERT_EQ(f.videos.size(), 1u) << when;
    const auto& v = f.videos[0];
    EXPECT_EQ(v.x, 0) << when;
    EXPECT_EQ(v.y, 0) << when;
    ASSERT_EQ(v.width, 64) << when;
    ASSERT_EQ(v.height, 48) << when;
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {32, 24}})
      EXPECT_TRUE(Near(v.At(x, y), kColours[picture]))
          << when << ": " << std::hex << v.At(x, y) << " is not picture " << std::dec << picture;
  }

  std::unique_ptr<Harness> h_;
};

TEST_F(FilmTest, PicturesFollowTheSoundPauseWithItAndGoWhenItEnds) {
  Start(22050);
  if (IsSkipped()) return;
  EXPECT_TRUE(player().Graphs[0]->HasFilm());
  ExpectPicture(display().frames.back(), 0, "at the start");
  ExpectGamePictureUntouched(display().frames.back());

  // Times inside each picture's tenth of a second (the sound runs a block ahead at most).
  ExpectPicture(After(150), 1, "at 150 ms");
  ExpectPicture(After(200), 3, "at 350 ms");
  ExpectGamePictureUntouched(display().frames.back());

  // Paused: the window stays with its picture while the sound is held.
  MediaTogglePause(h_->engine(), 0, moMusic::kAllCopies);
  ExpectPicture(After(300), 3, "paused");
  MediaTogglePause(h_->engine(), 0, moMusic::kAllCopies);
  ExpectPicture(After(300), 6, "at 650 ms");

  // A seek moves the picture with the sound, back as well as ahead.
  MediaSeek(h_->engine(), 0, 2000, moMusic::kAllCopies);  // 200 ms
  ExpectPicture(After(50), 2, "sought to 200 ms");

  // The play ends: the copy stops at its event and its window is gone.
  h_->platform().nullAudio().RenderMs(1000);
  h_->Turns(2);
  EXPECT_EQ(player().Playing[0], 0);
  EXPECT_TRUE(display().frames.back().videos.empty());
  ExpectGamePictureUntouched(display().frames.back());
}

TEST_F(FilmTest, AStoppedOrReleasedCopyShowsNothing) {
  Start(22050);
  if (IsSkipped()) return;
  ExpectPicture(After(100), 1, "playing");
  MediaStop(h_->engine(), 0, moMusic::kAllCopies);
  EXPECT_TRUE(After(100).videos.empty());
  MediaPlay(h_->engine(), 0, moMusic::kAllCopies);
  ExpectPicture(After(50), 0, "played again from the start");
  MediaRelease(h_->engine(), 0);
  EXPECT_TRUE(After(100).videos.empty());
}

TEST_F(FilmTest, AFilmWithoutSoundIsTimedAllTheSame) {
  Start(0);
  if (IsSkipped()) return;
  EXPECT_NEAR(double(player().Duration), 10000000.0, 200000.0);
  ExpectPicture(display().frames.back(), 0, "at the start");
  ExpectPicture(After(450), 4, "at 450 ms");
  ExpectPicture(After(400), 8, "at 850 ms");
  h_->platform().nullAudio().RenderMs(500);
  h_->Turns(2);
  EXPECT_EQ(player().Playing[0], 0);
  EXPECT_TRUE(display().frames.back().videos.empty());
}

TEST_F(FilmTest, AFilmLongerThanItsSoundPlaysOnOverSilenceToItsLastPicture) {
  // Eight seconds of pictures over three of sound.
  platform::TestFilm film;
  for (int i = 0; i < 80; ++i) film.colours.push_back(kColours[size_t(i % 10)]);
  film.soundMs = 3000;
  Start(film);
  if (IsSkipped()) return;
  EXPECT_NEAR(double(player().Duration), 8e7, 2e5);
  h_->platform().nullAudio().RenderMs(4000);
  ExpectPicture(After(550), 5, "at 4.55 s, past the sound");
  EXPECT_EQ(player().Playing[0], 1);
  EXPECT_NEAR(double(player().Graphs[0]->Position()), 4.55e7, 3e5);
  ExpectPicture(After(3300), 8, "at 7.85 s");
  EXPECT_EQ(player().Playing[0], 1);
  // It ends with its last picture.
  h_->platform().nullAudio().RenderMs(300);
  h_->Turns(2);
  EXPECT_EQ(player().Playing[0], 0);
  EXPECT_TRUE(display().frames.back().videos.empty());
}

// Damaged films play what they hold and show whole pictures or none; nothing crashes.
TEST(DamagedFilm, CutOrScrambledFilmsShowWholePicturesOrNothing) {
  TempDir dir;
  platform::TestFilm film;
  film.colours = kColours;
  if (!platform::WriteTestFilm(dir.path() / "film.avi", film))
    GTEST_SKIP() << "FFmpeg cannot write the film here";
  std::ifstream in(dir.path() / "film.avi", std::ios::binary);
  const std::vector<uint8_t> original{std::istreambuf_iterator<char>(in), {}};
  struct Damage {
    const char* what;
    size_t keep;
    size_t every;
  } const damages[] = {{"cut to 300 bytes", 300, 0},
                       {"cut in half", original.size() / 2, 0},
                       {"a byte in 61 changed", original.size(), 61},
                       {"a byte in 5 changed", original.size(), 5}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> bytes(original.begin(), original.begin() + long(d.keep));
    if (d.every)
      for (size_t i = 300; i < bytes.size(); i += d.every) bytes[i] ^= 0x5A;
    auto path = dir.path() / "damaged.avi";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto media = platform::OpenMediaFile(path);
    if (!media) continue;
    platform::NullAudio audio(44100);
    platform::Media player([] {});
    platform::NullDisplay display;
    display.videoWindows = &player.videoWindows;
    MemoryBudget budget;
    auto g = player.Render(audio, media, budget);
    ASSERT_NE(g, nullptr);
    g->Run();
    platform::Surface back(32, 24, platform::PixelFormat::Xrgb8888);
    for (int step = 0; step < 12; ++step) {
      audio.RenderMs(100);
      ASSERT_EQ(display.Present(back, {0, 0, 32, 24}, {0, 0, 32, 24}), platform::BlitResult::Ok);
      for (const auto& v : display.frames.back().videos) {
        EXPECT_EQ(v.rgb.size(), size_t(v.width) * size_t(v.height));
      }
    }
    g->SetPosition(0);
    ASSERT_EQ(display.Present(back, {0, 0, 32, 24}, {0, 0, 32, 24}), platform::BlitResult::Ok);
  }
}

}  // namespace

namespace {

// Films of every kind of picture layout show their colours: red for half a second, then blue,
// then red again once sought back to the start (some encoders mark every picture as a key
// picture, even those that only repeat the one before, so the start is the one sure place).
struct Layout {
  const char* name;
  platform::FilmCodec codec;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class FilmLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(FilmLayout, ShowsItsColoursBeforeAndAfterASeek) {
  TempDir dir;
  platform::TestFilm film;
  film.codec = GetParam().codec;
  film.colours.assign(5, 0xFF0000);
  film.colours.resize(10, 0x0000FF);
  auto path = dir.path() / "film.mov";
  if (!platform::WriteTestFilm(path, film))
    GTEST_SKIP() << "FFmpeg cannot write a " << GetParam().name << " film here";
  auto media = platform::OpenMediaFile(path);
  ASSERT_NE(media, nullptr);
  platform::NullAudio audio(44100);
  platform::Media player([] {});
  platform::NullDisplay display;
  display.videoWindows = &player.videoWindows;
  MemoryBudget budget;
  auto g = player.Render(audio, media, budget);
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(g->HasFilm());
  g->Run();
  platform::Surface back(32, 24, platform::PixelFormat::Xrgb8888);
  auto picture = [&](int ms, const char* when) {
    audio.RenderMs(uint32_t(ms));
    EXPECT_EQ(display.Present(back, {0, 0, 32, 24}, {0, 0, 32, 24}), platform::BlitResult::Ok);
    const auto& videos = display.frames.back().videos;
    if (videos.empty()) {
      ADD_FAILURE() << when << ": no picture";
      return 0u;
    }
    EXPECT_EQ(videos[0].width, 64) << when;
    EXPECT_EQ(videos[0].height, 48) << when;
    uint32_t c = videos[0].At(32, 24);
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}})
      EXPECT_TRUE(Near(videos[0].At(x, y), c)) << when << ": not one colour";
    return c;
  };
  auto expect = [&](uint32_t got, uint32_t want, const char* when) {
    EXPECT_TRUE(Near(got, want)) << when << ": " << std::hex << got << " is not " << want;
  };
  expect(picture(0, "at the start"), 0xFF0000, "at the start");
  expect(picture(700, "at 700 ms"), 0x0000FF, "at 700 ms");
  g->SetPosition(0);
  expect(picture(50, "sought back to the start"), 0xFF0000, "sought back to the start");
}

INSTANTIATE_TEST_SUITE_P(Codecs, FilmLayout,
                         ::testing::Values(Layout{"MotionJpeg", platform::FilmCodec::MotionJpeg},
                                           Layout{"MsVideo1", platform::FilmCodec::MsVideo1},
                                           Layout{"Rpza", platform::FilmCodec::Rpza},
                                           Layout{"Smc8Bit", platform::FilmCodec::Smc},
                                           Layout{"H264TenBit", platform::FilmCodec::H264TenBit}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
