// Sound files reach the Ogg decoder as files opened beneath the game folder: one that is a
// link to a file outside the folder does not load, the same file copied in does.
#include <gtest/gtest.h>

#include <filesystem>

#include "media/sound/mo_sound.h"
#include "sound_fixture.h"

namespace {

const std::filesystem::path kBell = "/usr/share/sounds/freedesktop/stereo/bell.oga";

class OutsideLink : public SoundTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kBell)) GTEST_SKIP() << "needs sound-theme-freedesktop";
    std::filesystem::create_symlink(kBell, dir_.path() / "linked.oga");
    std::filesystem::copy_file(kBell, dir_.path() / "copied.oga");
  }
  int LoadStream(const char* name) { return moSound::LoadObjectOgg(e(), name, block_, 1); }
  std::unique_ptr<moSound::StreamBlock> block_;
};

TEST_F(OutsideLink, AStreamOrEffectLinkedFromOutsideDoesNotLoad) {
  EXPECT_LT(LoadStream("linked.oga"), 0);
  EXPECT_LT(moSound::LoadObject(e(), "linked.oga", 1), 0);
  EXPECT_GE(LoadStream("copied.oga"), 0);
  EXPECT_GE(moSound::LoadObject(e(), "copied.oga", 1), 0);
}

}  // namespace
