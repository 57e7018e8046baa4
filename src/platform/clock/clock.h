#pragma once
#include <cstdint>
#include <memory>

namespace platform {

// A local calendar date and time of day, as the game's clock command hands it to scripts.
struct LocalDateTime {
  int32_t year = 0;
  int32_t month = 1;         // 1-12
  int32_t day = 1;           // day of the month, 1-31
  int32_t hour = 0;          // 0-23
  int32_t minute = 0;        // 0-59
  int32_t second = 0;        // 0-59 (60 during a leap second)
  int32_t milliseconds = 0;  // 0-999
  int32_t dayOfWeek = 0;     // 0 Sunday to 6 Saturday
  bool operator==(const LocalDateTime&) const = default;
};

// The one millisecond clock for pacing, input time stamps and timers. Differences are taken
// as unsigned 32-bit values, so a wrap of the counter still gives the small positive step.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t Now() = 0;
  // Sleep(0) gives up the rest of the time slice.
  virtual void Sleep(uint32_t ms) = 0;
  // The wall-clock date and time in the local time zone.
  virtual LocalDateTime LocalTime() = 0;
};

inline uint32_t Elapsed(uint32_t later, uint32_t earlier) { return later - earlier; }

// Waits until `clock` reads `deadline` or later, and ends then, not a slice later: whole
// milliseconds of Sleep until about one before it (a Sleep may overrun by a fraction of a
// millisecond), then Sleep(0) until it has passed. A deadline already reached returns at once.
void SleepUntil(Clock& clock, uint32_t deadline);

// The process's own steady millisecond clock, counted from its making.
std::unique_ptr<Clock> MakeSteadyClock();

// The system's local date and time, read from the C library.
LocalDateTime SystemLocalTime();

}  // namespace platform
