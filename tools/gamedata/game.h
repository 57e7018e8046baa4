#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gamedata/files.h"
#include "scene/scene_file.h"

namespace gamedata {

// A game in the making: the scene table and any other files, by name in the game folder.
struct Game {
  std::vector<SceneRecord> records;
  std::map<std::string, std::vector<uint8_t>> files;

  // Adds a "scene.scn" record; `utf8Text` is written as CP932.
  Game& Record(int scene, int code, const std::string& utf8Text);
  Game& File(const std::string& name, std::vector<uint8_t> bytes);
  // The files of the game's own formats, written as the player reads them.
  Game& EventData(const std::string& name, const EventFile& events);
  Game& Map(const std::string& name, const MapRecord& map);
  // `utf8Text` is written as CP932, inverted after a 0xFF when `inverted`.
  Game& Text(const std::string& name, const std::string& utf8Text, bool inverted = false);

  // Writes "scene.scn" (when there are records) and every file into `folder`.
  bool Write(const std::filesystem::path& folder, std::string* error = nullptr) const;
};

// Reads the readable description (see README.md beside this file). Relative file names in
// it are taken from `baseDir`. False with a message naming the line on a mistake.
bool ParseDescription(const std::string& text, const std::filesystem::path& baseDir, Game& out,
                      std::string* error);

}  // namespace gamedata
