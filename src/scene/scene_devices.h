#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "media/sound/stream_block.h"

struct Engine;

// The device layers the scene loader calls: image objects and textures, sound effects and
// Ogg streams, media players, 3D flats and the system-font print. One method per call, with
// the results of the layers' own routines. Names are CP932 bytes as the scene file has them.
class SceneDevices {
 public:
  virtual ~SceneDevices() = default;

  // moDraw::LoadObject: an image object of the surface kind; its slot, 0 on failure.
  virtual int32_t LoadObject(Engine& e, const std::string& name, int32_t kind) = 0;
  // moDraw::LoadTexture: a texture image object; its slot, 0 on failure. Sets `ownAlpha`
  // when the picture brought its own alpha.
  virtual int32_t LoadTexture(Engine& e, const std::string& name, int32_t mode,
                              int32_t& ownAlpha) = 0;
  // moDraw::ReleaseObject: releases the surface and clears the slot.
  virtual void ReleaseObject(Engine& e, int32_t slot) = 0;

  // moSound::LoadObject: a sound slot, -1 on failure.
  virtual int32_t LoadSound(Engine& e, const std::string& name, int32_t voices) = 0;
  // moSound::LoadObjectOgg: a sound slot with an open stream, -1 on failure. `block` gets
  // the stream as soon as it exists, also when the load then fails; destroying the block
  // closes the decoder.
  virtual int32_t LoadSoundOgg(Engine& e, const std::string& name,
                               std::unique_ptr<moSound::StreamBlock>& block, int32_t voices) = 0;
  // moSound::ReleaseObject.
  virtual void ReleaseSound(Engine& e, int32_t slot) = 0;

  // MediaOpen: the player slot (0-127), 128 when every player is in use.
  virtual int32_t MediaOpen(Engine& e, const std::string& name, int32_t copies) = 0;
  // MediaResetVolume; a negative copy means all copies.
  virtual void MediaResetVolume(Engine& e, int32_t slot, int32_t copy) = 0;
  // MediaPlayer::Release of the player in `slot`.
  virtual void MediaRelease(Engine& e, int32_t slot) = 0;

  // mo4D::Flat::Load: a flat textured with the image; its number, 0 on failure.
  virtual int32_t LoadFlat(Engine& e, int32_t image) = 0;
  // mo4D::Flat::Release.
  virtual void ReleaseFlat(Engine& e, int32_t flat) = 0;

  // moDraw::SysFontPrint of a formatted text at (x, y).
  virtual void SysFontPrint(Engine& e, int32_t x, int32_t y, const std::string& text) = 0;
  // moDraw::Present.
  virtual void Present(Engine& e) = 0;
};

// The engine's device layers: images and textures to moDraw, sounds and streams to moSound,
// media players to the players, flats to mo4D.
class EngineSceneDevices : public SceneDevices {
 public:
  int32_t LoadObject(Engine& e, const std::string& name, int32_t kind) override;
  int32_t LoadTexture(Engine& e, const std::string& name, int32_t mode,
                      int32_t& ownAlpha) override;
  void ReleaseObject(Engine& e, int32_t slot) override;
  int32_t LoadSound(Engine& e, const std::string& name, int32_t voices) override;
  int32_t LoadSoundOgg(Engine& e, const std::string& name,
                       std::unique_ptr<moSound::StreamBlock>& block, int32_t voices) override;
  void ReleaseSound(Engine& e, int32_t slot) override;
  int32_t MediaOpen(Engine& e, const std::string& name, int32_t copies) override;
  void MediaResetVolume(Engine& e, int32_t slot, int32_t copy) override;
  void MediaRelease(Engine& e, int32_t slot) override;
  int32_t LoadFlat(Engine& e, int32_t image) override;
  void ReleaseFlat(Engine& e, int32_t flat) override;
  void SysFontPrint(Engine& e, int32_t x, int32_t y, const std::string& text) override;
  void Present(Engine& e) override;
};

// The one instance the engine starts with.
SceneDevices& DefaultSceneDevices();
