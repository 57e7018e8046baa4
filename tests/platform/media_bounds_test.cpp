// What FFmpeg is handed when a media file opens: a file whose tables claim far more than it
// holds, or whose data goes on as zeros, opens within a bound of memory and time, as the film
// it holds or failing as a damaged file does; honest files still open.
#include <gtest/gtest.h>

#include "gamedata/tones.h"
#include "harness/bounded_run.h"
#include "harness/hostile_media.h"
#include "harness/sparse_file.h"
#include "harness/temp_dir.h"
#include "harness/test_films.h"
#include "platform/media/media.h"

namespace {

// Far above what any case takes on a slow machine: it only tells a hang from an end.
constexpr int kWatchdogSeconds = 60;

// The open of `path` run in a child: 1 when a media file came of it, 0 when it failed.
BoundedRun OpenInChild(const std::filesystem::path& path) {
  return RunInChild([&] { return platform::OpenMediaFile(path) ? 1 : 0; }, kWatchdogSeconds);
}

struct HostileFilm {
  const char* name;
  platform::TestFilm film;
  bool (*claim)(const std::filesystem::path&);
  bool opens;  // whether FFmpeg makes a film of what the file holds despite the claim
};

// The cases of the issue: a QuickTime film whose sample table claims 88 million samples, as a
// film with sound and as a tiny one without.
const HostileFilm kHostileFilms[] = {
    {"samples.mov", platform::ClaimFilmWithSound(),
     [](const std::filesystem::path& p) { return platform::ClaimQuickTimeSamples(p, 88000000); },
     false},
    {"tiny.mov", platform::ClaimFilmTiny(),
     [](const std::filesystem::path& p) { return platform::ClaimQuickTimeSamples(p, 88000000); },
     false},
    // FFmpeg reads an AVI's index entries from the file itself, as far as the file goes:
    // what the claims leave is the film the file holds.
    {"idx1.avi",
     {.width = 64,
      .height = 48,
      .fps = 10,
      .colours = std::vector<uint32_t>(20, 0x445566),
      .soundRate = 22050,
      .codec = platform::FilmCodec::MsVideo1},
     [](const std::filesystem::path& p) { return platform::ClaimAviIndexBytes(p, 0x7FFFFFF0); },
     true},
    {"odml.avi",
     {.width = 64,
      .height = 48,
      .fps = 10,
      .colours = std::vector<uint32_t>(20, 0x778899),
      .soundRate = 22050,
      .codec = platform::FilmCodec::MsVideo1},
     [](const std::filesystem::path& p) { return platform::ClaimAviOpenDmlEntries(p, 0x7FFFFFF0); },
     true},
};

TEST(MediaOpenBounds, FilmsWhoseTablesClaimMoreThanTheFileHoldsEndTheirOpen) {
  TempDir dir;
  for (const HostileFilm& c : kHostileFilms) {
    auto path = dir.path() / c.name;
    if (!platform::WriteTestFilm(path, c.film)) GTEST_SKIP() << "FFmpeg cannot write " << c.name;
    // The honest film opens; the same film with the claim does not.
    if (!platform::OpenMediaFile(path)) {
      ADD_FAILURE() << "the honest " << c.name << " does not open";
      continue;
    }
    if (!c.claim(path)) {
      ADD_FAILURE() << c.name << " has not the table to claim in";
      continue;
    }
    BoundedRun run = OpenInChild(path);
    EXPECT_TRUE(run.ended) << c.name << ": the open was still running after " << kWatchdogSeconds
                           << " s";
    EXPECT_EQ(run.result, c.opens ? 1 : 0) << c.name;
    std::printf("%s (%ju bytes): peak %ld KB\n", c.name,
                uintmax_t(std::filesystem::file_size(path)), run.peakKilobytes);
  }
}

TEST(MediaOpenBounds, WavTuneThatIsZerosAfterItsDataEndsItsOpen) {
  TempDir dir;
  auto path = dir.path() / "zeros.wav";
  ASSERT_TRUE(WriteSparseFile(path, uint64_t(400) << 20, gamedata::ToneWav(22050, 440, 1000)));
  BoundedRun run = OpenInChild(path);
  EXPECT_TRUE(run.ended) << "the open was still running after " << kWatchdogSeconds << " s";
  EXPECT_EQ(run.result, 0) << "a tune that is 400 MB of zeros after its data opened";
}

}  // namespace
