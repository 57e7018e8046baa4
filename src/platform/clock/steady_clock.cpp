#include <sched.h>

#include <chrono>
#include <thread>

#include "platform/clock/clock.h"

namespace platform {

namespace {

class SteadyClock : public Clock {
 public:
  uint32_t Now() override {
    auto since = std::chrono::steady_clock::now() - start_;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  void Sleep(uint32_t ms) override {
    if (ms == 0)
      sched_yield();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  LocalDateTime LocalTime() override { return SystemLocalTime(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

std::unique_ptr<Clock> MakeSteadyClock() { return std::make_unique<SteadyClock>(); }

void SleepUntil(Clock& clock, uint32_t deadline) {
  auto rest = [&] { return static_cast<int32_t>(deadline - clock.Now()); };
  int32_t r = rest();
  // The clock reads whole milliseconds, so up to one of them may already have passed:
  // sleeping one less than it reads never passes the deadline by more than a Sleep's
  // overrun, and leaves under a millisecond to give up slice by slice.
  while (r > 1) {
    clock.Sleep(static_cast<uint32_t>(r - 1));
    r = rest();
  }
  while (r > 0) {
    clock.Sleep(0);
    r = rest();
  }
}

}  // namespace platform
