// A game whose scene names a hostile film in two tune records: the scene loads, both records
// stay free as for a damaged file, no message is shown, and the game quits by itself.
#include <gtest/gtest.h>

#include "harness/bounded_run.h"
#include "harness/harness.h"
#include "harness/hostile_media.h"
#include "harness/test_films.h"

namespace {

const char* const kGame = R"(
record 0 10000 film game
record 0 10100 320
record 0 10110 240

scene 1
  events quit.evt
  tune film.mov
  tune film.mov

eventdata quit.evt
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
  object
    script
      CmdQuitGame
    end
end
)";

// Far above what the game takes on a slow machine: it only tells a hang from an end.
constexpr int kWatchdogSeconds = 120;

enum Outcome { kQuitWithRecordsFree = 1, kNoFilm, kNotRunning, kRecordInUse, kNoQuit };

int PlayFilmGame(const platform::TestFilm& film) {
  gamedata::Game game;
  std::string error;
  if (!gamedata::ParseDescription(kGame, ".", game, &error)) return kNoFilm;
  Harness h(game);
  auto path = h.folder() / "film.mov";
  if (!platform::WriteTestFilm(path, film) || !platform::ClaimQuickTimeSamples(path, 88000000))
    return kNoFilm;
  if (!h.StartRunning("-wm window", 20)) return kNotRunning;
  Engine& e = h.engine();
  for (const AudioRecord& r : e.scene.AudioTable) {
    if (r.Type != kAudioMedia) return kRecordInUse;
    if (r.MediaSlot >= 0 && size_t(r.MediaSlot) < e.music.Media.Players.size() &&
        e.music.Media.Players[size_t(r.MediaSlot)].InUse)
      return kRecordInUse;
  }
  if (!h.dialog().boxes.empty()) return kRecordInUse;
  return h.RunUntilQuit(100) ? kQuitWithRecordsFree : kNoQuit;
}

TEST(MediaBoundsGame, FilmClaimingMillionsOfSamplesInTwoTunesLeavesThemFreeAndQuits) {
  struct Case {
    const char* name;
    platform::TestFilm film;
  } cases[] = {
      {"with sound", platform::ClaimFilmWithSound()},
      {"tiny, without sound", platform::ClaimFilmTiny()},
  };
  for (const Case& c : cases) {
    BoundedRun run = RunInChild([&] { return PlayFilmGame(c.film); }, kWatchdogSeconds);
    ASSERT_TRUE(run.ended) << c.name << ": the game was still running after " << kWatchdogSeconds
                           << " s";
    if (run.result == kNoFilm) GTEST_SKIP() << "FFmpeg cannot write the film here";
    EXPECT_EQ(run.result, kQuitWithRecordsFree) << c.name;
    std::printf("film %s: peak %ld KB\n", c.name, run.peakKilobytes);
  }
}

}  // namespace
