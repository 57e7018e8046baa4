#pragma once
#include <vector>

#include "scene/scene_file.h"

// The settings records and the current scene's data.
struct SceneData {
  std::vector<SceneRecord> SceneTable;  // "scene.scn", records in file order
};
