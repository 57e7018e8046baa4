// SIGTERM and SIGINT end the player: the first through the normal shutdown at the next loop
// turn, a second one (or one the loop does not reach in time) at once, writing nothing.
#include "platform/process/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "harness/harness.h"

namespace {

namespace fs = std::filesystem;

// Every file of the game folder with its size and time of change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const fs::path& dir) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                    entry.last_write_time()};
  return files;
}

gamedata::Game GameWithASave() {
  gamedata::Game g = SettingsOnlyGame();
  g.File("save1.dat", std::vector<uint8_t>(448, 7));
  return g;
}

struct StopCase {
  int signal;
  bool running;  // else the first scene is still loading
};

class StopSignal : public ::testing::TestWithParam<StopCase> {
 protected:
  // Running the first scene, or with its load begun.
  bool StartAsTheCaseSays(Harness& h) {
    if (GetParam().running) return h.StartRunning();
    return h.Start() && h.Turn() != LoopTurn::Quit && h.engine().shell.BusyFlag;
  }
  void TearDown() override { platform::RemoveStopSignals(); }

  // Runs `signals` in a child process of a started game: the child must end with `status`
  // and leave the game folder as it was.
  void ExpectEndedAtOnce(const std::function<void()>& signals, int status) {
    Harness h(GameWithASave());
    ASSERT_TRUE(StartAsTheCaseSays(h));
    auto before = Snapshot(h.folder());
    EXPECT_EXIT(
        {
          signals();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(status), "");
    EXPECT_EQ(Snapshot(h.folder()), before);
  }
};

TEST_P(StopSignal, TheFirstOneShutsDownNormallyAtTheNextTurn) {
  Harness h(GameWithASave());
  ASSERT_TRUE(StartAsTheCaseSays(h));
  auto before = Snapshot(h.folder());
  platform::InstallStopSignals();
  ASSERT_EQ(raise(GetParam().signal), 0);
  EXPECT_EQ(h.engine().shell.ShutdownDone, 0) << "nothing happens inside the handler";
  EXPECT_EQ(h.Turn(), LoopTurn::Quit);
  EXPECT_EQ(h.engine().shell.ShutdownDone, 1);
  EXPECT_EQ(h.engine().shell.GameSystemReleased, 1);
  EXPECT_TRUE(h.window().destroyed);
  EXPECT_EQ(Snapshot(h.folder()), before);
}

TEST_P(StopSignal, ASecondOneEndsTheProcessAtOnceWritingNothing) {
  int second = GetParam().signal == SIGTERM ? SIGINT : SIGTERM;
  ExpectEndedAtOnce(
      [&] {
        platform::InstallStopSignals();
        raise(GetParam().signal);
        raise(second);
      },
      128 + second);
}

TEST_P(StopSignal, ATurnThatDoesNotComeInTimeEndsTheProcess) {
  ExpectEndedAtOnce(
      [&] {
        platform::InstallStopSignals(50);
        raise(GetParam().signal);
        // A load step that goes on and on.
        std::this_thread::sleep_for(std::chrono::seconds(10));
      },
      128 + GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(StopCase{SIGTERM, true}, StopCase{SIGINT, true},
                                           StopCase{SIGTERM, false}, StopCase{SIGINT, false}),
                         [](const auto& info) {
                           return std::string(info.param.signal == SIGTERM ? "Term" : "Int") +
                                  (info.param.running ? "Running" : "Loading");
                         });

TEST(StopSignals, ATurnInTimeKeepsTheProcessAlive) {
  platform::InstallStopSignals(50);
  raise(SIGTERM);
  EXPECT_TRUE(platform::TakeStopRequest());
  EXPECT_FALSE(platform::TakeStopRequest()) << "taken once";
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  platform::RemoveStopSignals();
  EXPECT_FALSE(platform::TakeStopRequest());
}

}  // namespace
