#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"

namespace platform {

// The null sound output: the mixer runs only when a test asks for output, and always gives
// the same samples for the same calls. It is also what the game plays into when no audio
// device can be opened.
class NullAudio : public Audio {
 public:
  // Rendered only when asked, it lets the sources that decode on threads of their own catch
  // up first, so that the same calls give the same samples; only a read of a file that takes
  // longer than this, a stall, is not waited for.
  explicit NullAudio(uint32_t outputRate = 44100) : Audio(outputRate) {
    mixer().SetSourceWait(std::chrono::seconds(10));
  }
  bool HasDevice() const override { return false; }

  // Test control: after this many more buffers, creation fails as when the device runs out
  // of memory (negative: never).
  int buffersBeforeFailure = -1;
  std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes,
                                            bool globalFocus, AudioError* error) override {
    if (buffersBeforeFailure == 0) {
      if (error) *error = AudioError::OutOfMemory;
      return nullptr;
    }
    if (buffersBeforeFailure > 0) --buffersBeforeFailure;
    return Audio::CreateBuffer(format, bytes, globalFocus, error);
  }

  // Mixes `frames` stereo frames and returns them interleaved (left, right).
  std::vector<int16_t> Render(uint32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    mixer().Render(out.data(), frames);
    return out;
  }
  // Mixes `ms` milliseconds of output.
  std::vector<int16_t> RenderMs(uint32_t ms) {
    return Render(static_cast<uint32_t>(uint64_t(mixer().OutputRate()) * ms / 1000));
  }
};

}  // namespace platform
