/*
 * Puts the local time or a sine table entry into variable slots of the running object; cosine
 * reads the sine table a quarter turn further on.
 */
#include "script/clock_commands.h"

#include <vector>

#include "engine.h"
#include "script/arguments.h"

namespace {

using Args = int32_t;

// Slot a1 = entry (angle AND steps - 1) + offset of a sine table of `steps` steps a turn.
void TableEntry(Engine& e, int32_t object, const std::vector<double>& table, int32_t steps,
                int32_t offset, int32_t a1, int32_t a2, int32_t a3) {
  // The mask wraps the angle because steps is a power of two: with 256 steps, -1 becomes 255 and
  // 256 becomes 0.
  const int32_t angle = IntOperand(e, object, a2, a3) & (steps - 1);
  const size_t entry = size_t(angle + offset);
  if (entry >= table.size()) return;  // the tables are built a quarter turn long
  SetVar(e, object, a1, table[entry]);
}

}  // namespace

void CmdGetLocalTime(Engine& e, Args object, Args a1, Args, Args, Args) {
  // Read once, so all eight fields belong to the same moment.
  const platform::LocalDateTime t = e.platform.clock->LocalTime();
  const int32_t fields[] = {t.year,   t.month,  t.day,          t.hour,
                            t.minute, t.second, t.milliseconds, t.dayOfWeek};
  for (int32_t k = 0; k < 8; ++k) {
    // The 64-bit sum cannot overflow, and slots are checked singly: base -2 drops year and month
    // but sends the day to slot 0.
    const int64_t slot = int64_t(a1) + k;
    if (slot >= 0 && slot < kVariableSlots) SetVar(e, object, int32_t(slot), fields[k]);
  }
}

void CmdSin256(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  TableEntry(e, object, e.angles.SineTable256, 256, 0, a1, a2, a3);
}

void CmdCos256(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  TableEntry(e, object, e.angles.SineTable256, 256, 64, a1, a2, a3);
}

void CmdSin4096(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  TableEntry(e, object, e.angles.SineTable4096, 4096, 0, a1, a2, a3);
}

void CmdCos4096(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  // The offset is added after the wrap, so angle 4095 reads entry 5119.
  TableEntry(e, object, e.angles.SineTable4096, 4096, 1024, a1, a2, a3);
}
