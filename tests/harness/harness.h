#pragma once
#include <memory>
#include <string>

#include "engine.h"
#include "gamedata/game.h"
#include "harness/temp_dir.h"
#include "platform/null/null_platform.h"
#include "shell/main_loop.h"

// The whole player in-process on the null platform: a game written into a temporary folder,
// the manual clock, scripted messages and answers, loop turns on demand.
class Harness {
 public:
  explicit Harness(const gamedata::Game& game = {});

  platform::NullPlatform& platform() { return *platform_; }
  platform::NullWindow& window() { return platform_->nullWindow(); }
  platform::NullDialog& dialog() { return platform_->nullDialog(); }
  platform::ManualClock& clock() { return platform_->manualClock(); }
  Engine& engine() { return *engine_; }
  const std::filesystem::path& folder() const { return dir_.path(); }

  // Runs the program's start with this argument string (the program path is "orvane").
  // False when it stopped before the main loop.
  bool Start(const std::string& arguments = "-wm window");
  // Start, then loop turns until the running state with the first scene loaded (at most
  // `maxTurns`).
  bool StartRunning(const std::string& arguments = "-wm window", int maxTurns = 10);

  LoopTurn Turn() { return RunLoopTurn(*engine_); }
  // Runs up to n turns; stops early at the quit message. Returns the turns run.
  int Turns(int n);
  // Runs turns until the quit message (at most maxTurns); true when it came.
  bool RunUntilQuit(int maxTurns = 100);

  void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    window().PostMessage({message, wParam, lParam});
  }
  void KeyDown(int virtualKey, bool alt = false);

 private:
  TempDir dir_;
  std::unique_ptr<platform::NullPlatform> platform_;
  std::unique_ptr<Engine> engine_;
};

// A game with only the global settings given and a first scene without objects.
gamedata::Game SettingsOnlyGame(int width = 640, int height = 480);

// The sample game, parsed from samples/demo/game.txt (a parse error fails the test).
gamedata::Game SampleGame();
