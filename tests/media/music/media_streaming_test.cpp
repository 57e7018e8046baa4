// Media players decode as they play: opening a file costs a small fixed amount of memory,
// charged to the load budget, whatever the file's length or the length its container claims.
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>

#include "harness/test_films.h"
#include "media/music/media_player_fixture.h"
#include "media/music/media_players.h"

namespace {

class MediaStreamingTest : public MediaPlayerFixture {};

int Peak(const std::vector<int16_t>& mix) {
  int peak = 0;
  for (int16_t s : mix) peak = std::max(peak, std::abs(int(s)));
  return peak;
}

TEST_F(MediaStreamingTest, ALongTunePlaysPastItsTwentyFifthMinute) {
  // 26 minutes of 44.1 kHz stereo: silent, but for its last minute at one level.
  platform::TestTune tune;
  tune.runs = {{25 * 60, 0}, {60, 1000}};
  if (!platform::WriteTestTune(dir_.path() / "long.flac", tune))
    GTEST_SKIP() << "FFmpeg cannot write FLAC here";
  ASSERT_EQ(MediaOpen(e(), "long.flac", 1), 0);
  ASSERT_TRUE(player(0).InUse);
  EXPECT_NEAR(double(player(0).Duration), 26 * 60 * 1e7, 1e6);
  MediaPlay(e(), 0, moMusic::kAllCopies);
  EXPECT_EQ(Peak(out().RenderMs(100)), 0);
  // 25 minutes 30 seconds in.
  MediaSeek(e(), 0, 9808, moMusic::kAllCopies);
  EXPECT_NEAR(double(graph(0).Position()), 25.5 * 60 * 1e7, 1e6);
  auto mix = out().RenderMs(100);
  for (size_t i = 8; i < mix.size(); ++i) ASSERT_NEAR(mix[i], 1000, 1) << "sample " << i;
  EXPECT_GT(graph(0).Position(), int64_t(25.5 * 60 * 1e7));
}

// Bytes allocated now, from the heap and in mappings of their own.
size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

TEST_F(MediaStreamingTest, AFilmThatClaimsSeventyTwoHoursOpensSmallAndWithinTheBudget) {
  platform::TestFilm film;
  film.width = film.height = 16;
  film.colours = {0xFF0000};
  film.soundRate = 0;
  film.codec = platform::FilmCodec::Rpza;
  const auto path = dir_.path() / "claims.mov";
  if (!platform::WriteTestFilm(path, film)) GTEST_SKIP() << "FFmpeg cannot write the film here";
  ASSERT_TRUE(platform::ClaimQuickTimeDuration(path, 72 * 3600));
  ASSERT_LT(std::filesystem::file_size(path), 1500u);

  // Each open takes a few megabytes at most, all of them charged to the budget.
  const size_t heapBefore = HeapInUse();
  uint64_t charged = 0;
  for (int i = 0; i < 32; ++i) {
    ASSERT_EQ(MediaOpen(e(), "claims.mov", 1), i);
    ASSERT_TRUE(player(i).InUse) << i;
    ASSERT_NEAR(double(player(i).Duration), 72 * 3600 * 1e7, 1e7) << i;
    ASSERT_LT(HeapInUse() - std::min(HeapInUse(), heapBefore), size_t(i + 1) * (8u << 20)) << i;
    ASSERT_GT(e().budget.Held(), charged) << i;
    charged = e().budget.Held();
  }
  EXPECT_LT(charged, 32u * (8u << 20));
  EXPECT_TRUE(boxes().empty());

  // The film shows and the copy plays.
  MediaPlay(e(), 0, moMusic::kAllCopies);
  out().RenderMs(100);
  EXPECT_TRUE(graph(0).WindowShown());

  // Releasing a player gives its buffers back.
  MediaRelease(e(), 31);
  EXPECT_LT(e().budget.Held(), charged);
}

TEST_F(MediaStreamingTest, APlayerThatCannotHaveItsBuffersFailsToOpen) {
  const std::filesystem::path wav = "/usr/share/sounds/alsa/Front_Left.wav";
  if (!std::filesystem::exists(wav)) GTEST_SKIP() << "alsa-utils is not installed";
  std::filesystem::copy_file(wav, dir_.path() / "tune.wav");
  ASSERT_EQ(MediaOpen(e(), "tune.wav", 1), 0);
  ASSERT_TRUE(player(0).InUse);
  const uint64_t one = e().budget.Held();
  ASSERT_GT(one, 0u);
  // Room for two more copies' buffers, not three: the whole open fails, the record stays
  // free and the slot is returned all the same; nothing is reported.
  e().budget.SetLimit(3 * one);
  EXPECT_EQ(MediaOpen(e(), "tune.wav", 3), 1);
  EXPECT_FALSE(player(1).InUse);
  EXPECT_EQ(e().budget.Held(), one);
  EXPECT_EQ(MediaOpen(e(), "tune.wav", 2), 1);
  EXPECT_TRUE(player(1).InUse);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
