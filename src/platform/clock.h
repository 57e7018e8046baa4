#pragma once
#include <cstdint>

namespace platform {

// The one millisecond clock for pacing, input time stamps and timers. Differences are taken
// as unsigned 32-bit values, so a wrap of the counter still gives the small positive step.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t Now() = 0;
  // Sleep(0) gives up the rest of the time slice.
  virtual void Sleep(uint32_t ms) = 0;
};

inline uint32_t Elapsed(uint32_t later, uint32_t earlier) { return later - earlier; }

}  // namespace platform
