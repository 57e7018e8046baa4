#include "platform/audio/paced_output.h"

#include <chrono>
#include <vector>

namespace platform {

namespace {
// Behind by more than this many blocks (the machine was suspended, or the thread starved),
// the output skips ahead instead of mixing the lost time in a burst, as a device does.
constexpr uint64_t kMostBlocksBehind = 4;
}  // namespace

PacedSilentOutput::PacedSilentOutput(uint32_t outputRate) : Audio(outputRate) {
  thread_ = std::thread([this] { Run(); });
}

PacedSilentOutput::~PacedSilentOutput() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PacedSilentOutput::Run() {
  using Clock = std::chrono::steady_clock;
  const uint64_t rate = mixer().OutputRate();
  std::vector<int16_t> block(size_t(kMixBlockFrames) * 2);
  const Clock::time_point start = Clock::now();
  // Block n is taken when the device would have played its first frame: at n blocks'
  // worth of frames after the start, counted in frames so that no rounding adds up.
  uint64_t taken = 0;
  auto dueAt = [&](uint64_t blocks) {
    return start + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(double(blocks * kMixBlockFrames) / rate));
  };
  std::unique_lock<std::mutex> hold(lock_);
  while (!stopping_) {
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    const uint64_t due = uint64_t(seconds * rate) / kMixBlockFrames + 1;
    if (due > taken + kMostBlocksBehind) taken = due - 1;
    while (taken < due) {
      hold.unlock();
      mixer().Render(block.data(), kMixBlockFrames);
      hold.lock();
      ++taken;
      if (stopping_) return;
    }
    wake_.wait_until(hold, dueAt(taken), [this] { return stopping_; });
  }
}

}  // namespace platform
