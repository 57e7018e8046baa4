#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/memory_budget.h"
#include "media/sound/stream_block.h"
#include "scene/carry_over.h"
#include "scene/map_file.h"
#include "scene/scene_devices.h"
#include "scene/scene_file.h"

// One scene image (codes 100 and 110).
struct SceneImage {
  int32_t Texture = 0;   // texture image object, 0 none
  int32_t OwnAlpha = 0;  // the texture brought its own alpha
  int32_t Record = 0;    // index of the scene record that named the image
};

// What the scene's objects need of an image; used only while the scene loads.
enum ImageNeed : int32_t { kNeedPlain = 1, kNeedCopy = 2, kNeedTexture = 4 };

// One tune of the scene (code 300).
enum AudioType : int32_t { kAudioMedia = 1, kAudioPxtone = 2, kAudioOgg = 3 };
struct AudioRecord {
  static constexpr size_t kNameSize = 128;
  int16_t MediaSlot = 0;  // media-player slot (kAudioMedia)
  int32_t Type = 0;
  std::string Name;                              // the record's text, at most 128 bytes
  int32_t SoundSlot = 0;                         // sound slot of the stream (kAudioOgg)
  std::unique_ptr<moSound::StreamBlock> Stream;  // the stream (kAudioOgg), owned here
};

// The settings records and the current scene's data.
struct SceneData {
  std::vector<SceneRecord> SceneTable;  // "scene.scn", records in file order

  // The device calls of the loader; the engine points this at the real layers, tests at a
  // recording fake. Never null.
  SceneDevices* Devices = &DefaultSceneDevices();

  // Per-scene tables, made by the loader's first step and freed by FreeSceneData.
  std::vector<int32_t> SceneImageTable;  // 2 J: plain image objects, then the working copies
  std::vector<SceneImage> SceneImages;   // J
  std::vector<int32_t> ImageNeeds;       // J ImageNeed bit sets, while loading
  std::vector<int32_t> SoundTable;       // sound number -> sound slot
  std::vector<AudioRecord> AudioTable;   // tune number -> tune
  std::vector<MapRecord> MapTable;       // map number -> map
  std::vector<std::string> TextTable;    // text number -> CP932 text
  std::vector<int32_t> SaveNameList;     // save number -> scene record index
  std::vector<int32_t> FontNameList;     // font number -> scene record index
  std::vector<int32_t> ObjectFlatTable;  // object -> 3D flat, 0 none (with 3D only)
  // Scene images whose working copy a message window could not load in this scene.
  std::vector<bool> CopyLoadFailed;

  // The scene whose objects and maps the tables hold, from the end of its load until it is
  // freed; `sScene` already names the next one while a change is pending. 0 none.
  int32_t LoadedScene = 0;

  // What the object table, maps and texts of the scene hold of the memory budget; given back
  // when the scene is freed.
  BudgetLease Held;

  // Loader state.
  int32_t LoadStep = 0;      // 0 idle, 3 reading event data and maps, 4 and 5 records, 6 done
  size_t ScanPos = 0;        // next record of SceneTable to look at
  int32_t Handled = 0;       // the scene's records handled
  int32_t Total = 0;         // the scene's records
  int32_t ImageCount = 0;    // J
  int32_t ImagesLoaded = 0;  // images handled so far
  int32_t SoundsLoaded = 0;
  int32_t TunesLoaded = 0;
  bool NeedsMarked = false;

  // Object state carried from the old scene into the new one.
  CarriedState Carried;
};
