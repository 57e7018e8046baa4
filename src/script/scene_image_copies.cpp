#include "script/scene_image_copies.h"

#include "engine.h"
#include "media/draw/image_objects.h"

namespace {

// The table entry of the working copy of scene image k, or null when k is not one of the
// scene's images.
int32_t* CopyEntry(SceneData& s, int32_t image) {
  if (image < 0 || image >= s.ImageCount) return nullptr;
  const size_t entry = size_t(s.ImageCount) + size_t(image);
  return entry < s.SceneImageTable.size() ? &s.SceneImageTable[entry] : nullptr;
}

bool IsImage(int32_t id) { return id > 0 && id < moDraw::kImageSlots; }

}  // namespace

int WorkingCopyOf(Engine& e, int32_t image) {
  const int32_t* copy = CopyEntry(e.scene, image);
  return copy && IsImage(*copy) ? *copy : 0;
}

int LoadWorkingCopy(Engine& e, int32_t image) {
  SceneData& s = e.scene;
  int32_t* entry = CopyEntry(s, image);
  if (!entry) return 0;
  int32_t& copy = *entry;
  if (IsImage(copy)) return copy;
  if (size_t(image) >= s.SceneImages.size()) return 0;
  const int32_t record = s.SceneImages[size_t(image)].Record;
  if (record < 0 || size_t(record) >= s.SceneTable.size()) return 0;
  copy = moDraw::LoadObject(e, s.SceneTable[size_t(record)].Text(), moDraw::kSystemMemory);
  return copy;
}
