#pragma once
#include <cstdint>
#include <vector>

#include "scene/scene_file.h"

// One scene image (codes 100 and 110).
struct SceneImage {
  int32_t Texture = 0;   // texture image object, 0 none
  int32_t OwnAlpha = 0;  // the texture brought its own alpha
  int32_t Record = 0;    // index of the scene record that named the image
};

// The settings records and the current scene's data.
struct SceneData {
  std::vector<SceneRecord> SceneTable;  // "scene.scn", records in file order

  // Per-scene tables, made by the loader's first step and freed by FreeSceneData.
  std::vector<int32_t> SceneImageTable;  // 2 J: plain image objects, then the working copies
  std::vector<SceneImage> SceneImages;   // J

  // Loader state.
  int32_t LoadStep = 0;
};
