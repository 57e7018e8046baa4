#include "scene/scene_devices.h"

#include "engine.h"
#include "media/draw/mo_draw.h"

void NeutralSceneDevices::Present(Engine& e) { moDraw::Present(e); }

SceneDevices& DefaultSceneDevices() {
  static NeutralSceneDevices devices;
  return devices;
}
