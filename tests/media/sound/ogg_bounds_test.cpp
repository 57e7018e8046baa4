// What libvorbisfile is handed: a view of the file that ends where the file ends, no larger
// than the player's own readers would read, and searched for no longer than one step. An Ogg
// file followed by a hole fails as a damaged Ogg file does, and its load ends.
#include <gtest/gtest.h>

#include "gamedata/tones.h"
#include "harness/bounded_run.h"
#include "harness/sparse_file.h"
#include "media/sound/mo_sound.h"
#include "sound_fixture.h"

namespace {

// Far above what any case takes on a slow machine: it only tells a hang from an end.
constexpr int kWatchdogSeconds = 60;

// What a load in the child came to.
enum Outcome { kLoaded = 1, kFailedAsDamaged = 2, kFailedOtherwise = 3 };

class OggBounds : public SoundTest {
 protected:
  // One second of a tone in Ogg Vorbis, then a hole to `size` bytes, as `name`.
  bool WriteOggWithHole(const std::string& name, uint64_t size) {
    std::vector<uint8_t> head = gamedata::ToneOgg(22050, 330, 1000);
    return !head.empty() && WriteSparseFile(dir_.path() / name, size, head);
  }
};

struct HoleCase {
  const char* name;
  uint64_t size;
};

// Beyond what any reader of the player reads, and within it but too long to search.
const HoleCase kHoles[] = {
    {"hole64g.ogg", kSparseGigabytes64},
    {"hole100m.ogg", uint64_t(100) << 20},
};

TEST_F(OggBounds, SoundEffectFollowedByAHoleFailsAsADamagedOggFile) {
  for (const HoleCase& c : kHoles) {
    if (!WriteOggWithHole(c.name, c.size)) GTEST_SKIP() << "cannot write " << c.name;
    BoundedRun run = RunInChild(
        [&] {
          if (moSound::LoadObject(e(), c.name, 1) >= 0) return int(kLoaded);
          return LastMessage() == "WAVEリソースが見つかりません" ? int(kFailedAsDamaged)
                                                                 : int(kFailedOtherwise);
        },
        kWatchdogSeconds);
    EXPECT_TRUE(run.ended) << c.name << ": the load was still running after " << kWatchdogSeconds
                           << " s";
    EXPECT_EQ(run.result, kFailedAsDamaged) << c.name;
  }
}

TEST_F(OggBounds, StreamFollowedByAHoleFailsSilently) {
  for (const HoleCase& c : kHoles) {
    if (!WriteOggWithHole(c.name, c.size)) GTEST_SKIP() << "cannot write " << c.name;
    BoundedRun run = RunInChild(
        [&] {
          std::unique_ptr<moSound::StreamBlock> block;
          if (moSound::LoadObjectOgg(e(), c.name, block, 1) >= 0) return int(kLoaded);
          return boxes().empty() ? int(kFailedAsDamaged) : int(kFailedOtherwise);
        },
        kWatchdogSeconds);
    EXPECT_TRUE(run.ended) << c.name << ": the load was still running after " << kWatchdogSeconds
                           << " s";
    EXPECT_EQ(run.result, kFailedAsDamaged) << c.name;
  }
}

}  // namespace
