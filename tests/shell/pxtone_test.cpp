#include "shell/pxtone.h"

#include <gtest/gtest.h>

#include "harness/harness.h"
#include "harness/pxtone_stand_in.h"
#include "shell/shutdown.h"

namespace {

// The fakes are plain functions called through the bound table, so they note their calls in this
// shared list, in order.
std::vector<std::string> calls;
int FakeStop() {
  calls.push_back("stop");
  return 1;
}
int FakeTuneRelease() {
  calls.push_back("tune release");
  return 1;
}
int FakeRelease() {
  calls.push_back("release");
  return 1;
}

std::map<std::string, void*> AllFunctions() {
  std::map<std::string, void*> f = PxtoneStandIn();
  f["pxtone_Tune_Stop"] = reinterpret_cast<void*>(&FakeStop);
  f["pxtone_Tune_Release"] = reinterpret_cast<void*>(&FakeTuneRelease);
  f["pxtone_Release"] = reinterpret_cast<void*>(&FakeRelease);
  return f;
}

}  // namespace

TEST(Pxtone, AbsentLibraryMeansNoTunesAndNoMessage) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.Start("-wm window"));
  EXPECT_FALSE(h.engine().shell.pxtone.Bound());
  EXPECT_TRUE(h.dialog().boxes.empty());
  EXPECT_EQ(h.platform().nullLibrary().opened, std::vector<std::string>{"pxtone.dll"});
}

TEST(Pxtone, AMissingFunctionShowsTheMessageAndUnbinds) {
  // Leaves out one name at a time, with a new harness for each: a single missing function is
  // enough to unbind the whole library, and the message still appears just once.
  for (const char* missing : kPxtoneFunctionNames) {
    Harness h(SettingsOnlyGame());
    auto functions = AllFunctions();
    functions.erase(missing);
    h.platform().nullLibrary().libraries["pxtone.dll"] = functions;
    ASSERT_TRUE(h.Start("-wm window"));
    EXPECT_FALSE(h.engine().shell.pxtone.Bound()) << missing;
    ASSERT_EQ(h.dialog().boxes.size(), 1u) << missing;
    EXPECT_EQ(h.dialog().boxes[0].text, "pxtone.dllを正常に読み込めませんでした。");
  }
}

TEST(Pxtone, BoundLibraryIsStoppedReleasedAndUnloadedAtShutdown) {
  Harness h(SettingsOnlyGame());
  h.platform().nullLibrary().libraries["pxtone.dll"] = AllFunctions();
  ASSERT_TRUE(h.StartRunning("-wm window"));
  EXPECT_TRUE(h.engine().shell.pxtone.Bound());
  // Drops whatever the start-up called, so the list below holds the calls of the shutdown alone.
  calls.clear();
  h.KeyDown(platform::VK_ESCAPE);
  ASSERT_TRUE(h.RunUntilQuit());
  // The scene's release stops the tune first, then the library's own release.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"stop", "tune release", "stop", "tune release", "release"}));
  EXPECT_EQ(h.platform().nullLibrary().closes, 1);
  EXPECT_FALSE(h.engine().shell.pxtone.Bound());
}
