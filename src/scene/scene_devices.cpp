#include "scene/scene_devices.h"

#include "engine.h"
#include "media/draw/mo_draw.h"
#include "media/sound/mo_sound.h"

void NeutralSceneDevices::Present(Engine& e) { moDraw::Present(e); }

int32_t NeutralSceneDevices::LoadSound(Engine& e, const std::string& name, int32_t voices) {
  return moSound::LoadObject(e, name, voices);
}

int32_t NeutralSceneDevices::LoadSoundOgg(Engine& e, const std::string& name,
                                          std::unique_ptr<moSound::StreamBlock>& block,
                                          int32_t voices) {
  return moSound::LoadObjectOgg(e, name, block, voices);
}

void NeutralSceneDevices::ReleaseSound(Engine& e, int32_t slot) { moSound::ReleaseObject(e, slot); }

SceneDevices& DefaultSceneDevices() {
  static NeutralSceneDevices devices;
  return devices;
}
