/*
 * Forwards the scene loader's device calls to the drawing, sound, media-player and 3D layers. The
 * class keeps no state of its own: whatever a call works on comes in through the Engine and the
 * arguments, and slot numbers and failure values go back unchanged.
 */
#include "scene/scene_devices.h"

#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/image_objects.h"
#include "media/draw/mo_draw.h"
#include "media/draw/sheet_fonts.h"
#include "media/music/media_players.h"
#include "media/sound/mo_sound.h"

void EngineSceneDevices::Present(Engine& e) { moDraw::Present(e); }

void EngineSceneDevices::SysFontPrint(Engine& e, int32_t x, int32_t y, const std::string& text) {
  moDraw::SysFontText(e, x, y, text);
}

int32_t EngineSceneDevices::LoadObject(Engine& e, const std::string& name, int32_t kind) {
  return moDraw::LoadObject(e, name, kind);
}

int32_t EngineSceneDevices::LoadTexture(Engine& e, const std::string& name, int32_t mode,
                                         int32_t& ownAlpha) {
  // Starts at 0 and is copied back after the call, so the caller's old value never survives, even
  // when the load fails.
  int alpha = 0;
  int slot = moDraw::LoadTexture(e, name, mode, alpha);
  ownAlpha = alpha;
  return slot;
}

void EngineSceneDevices::ReleaseObject(Engine& e, int32_t slot) { moDraw::ReleaseObject(e, slot); }

int32_t EngineSceneDevices::LoadSound(Engine& e, const std::string& name, int32_t voices) {
  return moSound::LoadObject(e, name, voices);
}

int32_t EngineSceneDevices::LoadSoundOgg(Engine& e, const std::string& name,
                                          std::unique_ptr<moSound::StreamBlock>& block,
                                          int32_t voices) {
  return moSound::LoadObjectOgg(e, name, block, voices);
}

void EngineSceneDevices::ReleaseSound(Engine& e, int32_t slot) { moSound::ReleaseObject(e, slot); }

int32_t EngineSceneDevices::MediaOpen(Engine& e, const std::string& name, int32_t copies) {
  // The leading :: is needed here and in the two media methods below: without it the name would
  // find this member and call itself without end.
  return ::MediaOpen(e, name, copies);
}

void EngineSceneDevices::MediaResetVolume(Engine& e, int32_t slot, int32_t copy) {
  ::MediaResetVolume(e, slot, copy);
}

void EngineSceneDevices::MediaRelease(Engine& e, int32_t slot) { ::MediaRelease(e, slot); }

int32_t EngineSceneDevices::LoadFlat(Engine& e, int32_t image) {
  return mo4D::Flat::Load(e, image);
}

void EngineSceneDevices::ReleaseFlat(Engine& e, int32_t flat) { mo4D::Flat::Release(e, flat); }

SceneDevices& DefaultSceneDevices() {
  // Built on the first call and shared by every later one, so callers must not delete it.
  static EngineSceneDevices devices;
  return devices;
}
