#pragma once
#include <cstdint>

struct Engine;

// The resource codes of a scene's records.
enum ResourceCode : int32_t {
  kCodeImage = 100,
  kCodeTextureImage = 110,
  kCodeSound = 200,
  kCodeTune = 300,
  kCodeMap = 500,
  kCodeEventData = 600,
  kCodeText = 700,
  kCodeSaveName = 800,
  kCodeFontName = 900,
};

// Loads the scene `sScene` one step per call: 0 not finished (call again next turn), 1
// finished, -1 failed. The first call keeps the carried state, frees the old scene and
// counts the new scene's records; the second reads its maps, event data and includes; each
// later call handles one record; a scene of R records takes R + 4 calls.
int LoadSceneStep(Engine& e);

// Releases the current scene's tables and device objects and resets per-scene state.
void FreeSceneData(Engine& e);

// With 3D on, creates the 3D flats of the objects that draw through 3D.
void CreateObjectFlats(Engine& e);

// What a sprite of this draw type needs of its image (ImageNeed bits).
int32_t ImageNeedsOfDrawType(int32_t drawType);
