/*
 * Drives the player's start-up and main loop from tests, one turn at a time, and supplies the
 * games they run. The constructor writes the game to the temporary folder before the platform and
 * engine are made over it; a start must then succeed before turns are run.
 */
#include "harness/harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "shell/win_main.h"

Harness::Harness(const gamedata::Game& game) {
  std::string error;
  // ADD_FAILURE records the error and carries on, since gtest's fatal assertions cannot be used in
  // a constructor.
  if (!game.Write(dir_.path(), &error)) ADD_FAILURE() << "writing the test game: " << error;
  platform_ = std::make_unique<platform::NullPlatform>(dir_.path());
  engine_ = std::make_unique<Engine>(*platform_);
}

bool Harness::Start(const std::string& arguments) {
  std::string full = "orvane";
  if (!arguments.empty()) full += " " + arguments;
  return StartProgram(*engine_, full, arguments);
}

bool Harness::StartRunning(const std::string& arguments, int maxTurns) {
  if (!Start(arguments)) return false;
  auto running = [this] {
    return engine_->shell.AppState == 2 && !engine_->shell.SceneChangePending;
  };
  // The state is tested before each turn, so no turn runs beyond the one that finished loading the
  // scene.
  for (int i = 0; i < maxTurns && !running(); ++i) {
    if (Turn() == LoopTurn::Quit) return false;
  }
  return running();
}

int Harness::Turns(int n) {
  for (int i = 0; i < n; ++i) {
    // The quitting turn counts: a quit on the third turn returns 3.
    if (Turn() == LoopTurn::Quit) return i + 1;
  }
  return n;
}

bool Harness::RunUntilQuit(int maxTurns) {
  for (int i = 0; i < maxTurns; ++i) {
    if (Turn() == LoopTurn::Quit) return true;
  }
  return false;
}

void Harness::KeyDown(int virtualKey, bool alt) {
  // The Alt state stays set in the window until the next KeyDown call changes it.
  window().keysDown[platform::VK_MENU] = alt;
  Post(alt ? platform::WM_SYSKEYDOWN : platform::WM_KEYDOWN, static_cast<uintptr_t>(virtualKey));
}

gamedata::Game SettingsOnlyGame(int width, int height) {
  gamedata::Game g;
  g.Record(0, kSettingTitle, "Test game")
      .Record(0, kSettingScreenWidth, std::to_string(width))
      .Record(0, kSettingScreenHeight, std::to_string(height))
      .Record(1, 600, "scene1.evt")
      .EventData("scene1.evt", gamedata::EventFile{});
  return g;
}

gamedata::Game SampleGame() {
  const std::string folder = std::string(ORV_SOURCE_DIR) + "/samples/demo";
  std::ifstream in(folder + "/game.txt");
  if (!in) ADD_FAILURE() << "cannot read the sample game's description";
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  gamedata::Game game;
  std::string error;
  // A parse error fails the test without stopping it; the game is still returned as far as it was
  // filled.
  if (!gamedata::ParseDescription(text, folder, game, &error))
    ADD_FAILURE() << "the sample game's description: " << error;
  return game;
}
