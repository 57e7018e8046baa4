// Stand-ins for routines of layers that are not built yet: each does what the layer does
// when its device or file is absent.
#include "engine.h"
#include "shell/frame_seams.h"

// No scene reader yet. A scene without records loads at once with no objects; a scene with
// records takes the loader's turns (two set-up calls, one per record, two closing calls)
// and fails at once without an event-data record, but reads nothing.
int LoadSceneStep(Engine& e) {
  int32_t records = 0;
  bool eventData = false;
  for (const SceneRecord& r : e.scene.SceneTable) {
    if (r.scene != e.script.sScene) continue;
    ++records;
    if (r.code == 600) eventData = true;
  }
  SceneData& s = e.scene;
  if (s.LoadStep == 0) {
    KeepObjectState(e);
    FreeSceneData(e);
    e.objects.ObjectTable.assign(1, ObjectRecord{});
    e.objects.Counts = ObjectCounts{};
    if (records == 0) return 1;
    if (!eventData) return -1;
  }
  if (++s.LoadStep < records + 4) return 0;
  s.LoadStep = 0;
  return 1;
}
void FreeSceneData(Engine& e) {
  e.objects.ObjectTable.clear();
  e.objects.Counts = ObjectCounts{};
  e.scene.SceneImageTable.clear();
  e.scene.SceneImages.clear();
  e.script.dHalfAB = 1;
}
void CreateObjectFlats(Engine&) {}
void KeepObjectState(Engine&) {}
void RestoreObjectState(Engine&) {}

int SaveState(Engine&, const char*) { return 0; }
int LoadState(Engine&, const char*) { return 0; }

void InitCommandTable(Engine&) {}
void InitVarGetterTable(Engine&) {}
void InitVarSetterTable(Engine&) {}

namespace moDraw {
uint32_t ClearScreen(Engine&) { return 0; }
int CreateObject(Engine&, int, int, int) { return 0; }
int LoadObject(Engine&, const std::string&, int, int*) { return 0; }
void SetColorKey(Engine&, int, int32_t) {}
void SetColorKeyFromCorner(Engine&, int) {}
bool ReadCornerColor(Engine&, int, int32_t&) { return false; }
void SetClip(Engine&, int, int, int, int) {}
}  // namespace moDraw

namespace mo4D {
bool BeginScene(Engine&) { return false; }
void EndScene(Engine&) {}
void Clear(Engine&) {}
void SetColorKey(Engine&, float, float, float) {}
void ColorKeyToAlpha(Engine&, int) {}
void SetViewport(Engine&, int, int, int, int) {}
void SetTextureFilter(Engine&, int, int) {}
void DrawScreenFade(Engine&, int, int, int, int, int) {}
int CreateFlat(Engine&) { return -1; }
}  // namespace mo4D
