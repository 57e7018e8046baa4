#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine.h"
#include "harness/harness.h"
#include "harness/sdl_test_devices.h"
#include "shell/win_main.h"

// The whole player on the real platform under SDL's dummy drivers: the game written into a
// temporary folder, the program started on it, the loop turned by the test.
class SdlGame {
 public:
  SdlGame() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
  }
  ~SdlGame() {
    engine_.reset();
    platform_.reset();
    platform::sdl::DiscardQueuedEvents();
  }

  // False when the game could not be written or the program stopped before its loop.
  bool Start(const gamedata::Game& game, const std::string& arguments) {
    std::string error;
    if (!game.Write(dir_.path(), &error)) {
      ADD_FAILURE() << "writing the test game: " << error;
      return false;
    }
    platform_ = platform::MakeSdlPlatform(dir_.path());
    engine_ = std::make_unique<Engine>(*platform_);
    return StartProgram(*engine_, "orvane " + arguments, arguments);
  }
  // Loop turns until the running state with the first scene loaded (at most `maxTurns`).
  bool RunToFirstScene(int maxTurns = 20) {
    Engine& e = *engine_;
    for (int i = 0; i < maxTurns && (e.shell.AppState != 2 || e.shell.SceneChangePending); ++i)
      if (RunLoopTurn(e) == LoopTurn::Quit) return false;
    return e.shell.AppState == 2 && !e.shell.SceneChangePending;
  }
  Engine& engine() { return *engine_; }

 private:
  TempDir dir_;
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<Engine> engine_;
};
