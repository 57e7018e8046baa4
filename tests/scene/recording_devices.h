/*
 * Replaces the devices behind SceneDevices so that a scene load can be checked without graphics or
 * sound. An override adds its line to the shared log first, and the loads then answer with the
 * next number of a counter. Tests compare the log in full or by prefix, so the order of the calls
 * and the exact wording of each line are part of what they check.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene_devices.h"

// Records every device call of the scene loader as one line of text and answers from
// presets: images get slots from 10 up, sounds from 1 up, flats from 100 up, unless a name
// is listed as failing.
class RecordingDevices : public SceneDevices {
 public:
  std::vector<std::string> calls;
  // Only the presence of a name counts, because the loads ask count(); an entry set to false fails
  // too.
  std::map<std::string, bool> failing;  // names whose loads fail
  // Images and textures share nextImage, and plain and ogg sounds share nextSound, so a slot
  // number depends on the order of calls across both kinds. A failed load uses up no number, and a
  // release gives none back.
  int32_t nextImage = 10, nextSound = 1, nextPlayer = 0, nextFlat = 100;
  int32_t textureAlpha = 0;

  int32_t LoadObject(Engine&, const std::string& name, int32_t kind) override {
    calls.push_back("image " + name + " " + std::to_string(kind));
    return failing.count(name) ? 0 : nextImage++;
  }
  int32_t LoadTexture(Engine&, const std::string& name, int32_t mode, int32_t& alpha) override {
    calls.push_back("texture " + name + " " + std::to_string(mode));
    // Returns before alpha is written, so the caller keeps its old value on failure.
    if (failing.count(name)) return 0;
    alpha = textureAlpha;
    return nextImage++;
  }
  void ReleaseObject(Engine&, int32_t slot) override {
    calls.push_back("release image " + std::to_string(slot));
  }
  int32_t LoadSound(Engine&, const std::string& name, int32_t voices) override {
    calls.push_back("sound " + name + " " + std::to_string(voices));
    return failing.count(name) ? -1 : nextSound++;
  }
  int32_t LoadSoundOgg(Engine&, const std::string& name,
                       std::unique_ptr<moSound::StreamBlock>& block, int32_t voices) override {
    calls.push_back("ogg " + name + " " + std::to_string(voices));
    // Made before the failure check, so a failing name still yields a block along with slot -1.
    block = std::make_unique<moSound::StreamBlock>();
    return failing.count(name) ? -1 : nextSound++;
  }
  void ReleaseSound(Engine&, int32_t slot) override {
    calls.push_back("release sound " + std::to_string(slot));
  }
  int32_t MediaOpen(Engine&, const std::string& name, int32_t copies) override {
    calls.push_back("media " + name + " " + std::to_string(copies));
    // Players count from 0, which makes 0 a valid slot; a failing name answers 128 instead.
    return failing.count(name) ? 128 : nextPlayer++;
  }
  void MediaResetVolume(Engine&, int32_t slot, int32_t copy) override {
    calls.push_back("media volume " + std::to_string(slot) + " " + std::to_string(copy));
  }
  void MediaRelease(Engine&, int32_t slot) override {
    calls.push_back("release media " + std::to_string(slot));
  }
  int32_t LoadFlat(Engine&, int32_t image) override {
    calls.push_back("flat " + std::to_string(image));
    // Flats have no name, so `failing` cannot make them fail.
    return nextFlat++;
  }
  void ReleaseFlat(Engine&, int32_t flat) override {
    calls.push_back("release flat " + std::to_string(flat));
  }
  void SysFontPrint(Engine&, int32_t x, int32_t y, const std::string& text) override {
    calls.push_back("print " + std::to_string(x) + "," + std::to_string(y) + " " + text);
  }
  void Present(Engine&) override { calls.push_back("present"); }

  // The calls whose text starts with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }
};
