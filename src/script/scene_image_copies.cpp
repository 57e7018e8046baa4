#include "script/scene_image_copies.h"

#include "engine.h"
#include "media/draw/image_objects.h"

int LoadWorkingCopy(Engine& e, int32_t image) {
  SceneData& s = e.scene;
  if (image < 0 || image >= s.ImageCount) return 0;
  const size_t entry = size_t(s.ImageCount) + size_t(image);
  if (entry >= s.SceneImageTable.size()) return 0;
  int32_t& copy = s.SceneImageTable[entry];
  if (copy > 0 && copy < moDraw::kImageSlots) return copy;
  if (size_t(image) >= s.SceneImages.size()) return 0;
  const int32_t record = s.SceneImages[size_t(image)].Record;
  if (record < 0 || size_t(record) >= s.SceneTable.size()) return 0;
  copy = moDraw::LoadObject(e, s.SceneTable[size_t(record)].Text(), moDraw::kSystemMemory);
  return copy;
}
