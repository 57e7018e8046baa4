#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/media/sound_stream.h"

namespace platform {

// Frames of one level, 16-bit mono; reads block from `blockAt` on until released.
class StallingStream : public SoundStream {
 public:
  struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool waiting = false;
    // Lets every read through from now on.
    void Open() {
      {
        std::lock_guard g(lock);
        open = true;
      }
      changed.notify_all();
    }
    // Whether a read has come to the stall within `most`.
    bool Stalled(std::chrono::milliseconds most) {
      std::unique_lock g(lock);
      return changed.wait_for(g, most, [&] { return waiting; });
    }
  };
  StallingStream(std::shared_ptr<Gate> gate, uint64_t blockAt) : gate_(gate), blockAt_(blockAt) {}

  uint32_t Read(uint8_t* out, uint32_t frames) override {
    if (at_ + frames > blockAt_) {
      std::unique_lock g(gate_->lock);
      gate_->waiting = true;
      gate_->changed.notify_all();
      gate_->changed.wait(g, [&] { return gate_->open; });
    }
    for (uint32_t i = 0; i < frames; ++i) {
      out[2 * i] = uint8_t(kLevel & 0xFF);
      out[2 * i + 1] = uint8_t(kLevel >> 8);
    }
    at_ += frames;
    return frames;
  }
  void Seek(uint64_t frame) override { at_ = frame; }

  static constexpr int16_t kLevel = 3000;

 private:
  std::shared_ptr<Gate> gate_;
  const uint64_t blockAt_;
  uint64_t at_ = 0;
};

}  // namespace platform
