/*
 * Reads the wall clock once and splits that reading into local calendar fields, so the
 * milliseconds belong to the same second.
 */
#include <ctime>

#include "platform/clock/clock.h"

namespace platform {

LocalDateTime SystemLocalTime() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) now = {std::time(nullptr), 0};
  std::tm local{};
  // A failed conversion gives the struct's defaults.
  if (!localtime_r(&now.tv_sec, &local)) return {};
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.milliseconds = static_cast<int32_t>(now.tv_nsec / 1000000);
  t.dayOfWeek = local.tm_wday;
  return t;
}

}  // namespace platform
