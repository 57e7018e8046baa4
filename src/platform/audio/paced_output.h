#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/audio/audio.h"

namespace platform {

// The sound output of a machine without an audio device: nothing is heard, but a thread of
// its own takes the mix block by block at the output rate on the real clock, as a device
// would. Sounds, streams and the films timed by their sound then advance and end as they do
// when heard.
class PacedSilentOutput : public Audio {
 public:
  explicit PacedSilentOutput(uint32_t outputRate);
  ~PacedSilentOutput() override;
  PacedSilentOutput(const PacedSilentOutput&) = delete;
  PacedSilentOutput& operator=(const PacedSilentOutput&) = delete;

  bool HasDevice() const override { return false; }

 private:
  void Run();

  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
