/*
 * Plays the mixer's output through an SDL audio device, or hands the sound to a silent paced
 * output when that device can't be had. OpenAudio builds the object and calls Open once; after
 * that SDL's audio thread pulls blocks through Callback until the destructor closes the device.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include "platform/audio/paced_output.h"

namespace platform::sdl {
namespace {

constexpr int kOutputRate = 44100;

class SdlAudio : public Audio {
 public:
  SdlAudio() : Audio(kOutputRate) {}
  ~SdlAudio() override {
    // The device's thread stops here, before the mixer goes.
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kMixBlockFrames;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The final 0 allows no format changes: SDL converts for the hardware itself, so Callback can
    // count on 16-bit stereo whatever the device uses.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  bool HasDevice() const override { return device_ != 0; }

 private:
  static void Callback(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    // A stereo frame is 4 bytes, so a 4096-byte request renders 1024 frames.
    audio->mixer().Render(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
  }

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<Audio> OpenAudio() {
  auto audio = std::make_unique<SdlAudio>();
  if (audio->Open()) return audio;
  return std::make_unique<PacedSilentOutput>(kOutputRate);
}

}  // namespace platform::sdl
