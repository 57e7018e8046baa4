#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

struct Engine;

// A routine of the object dispatch tables (kinds, motion types, draw types): it takes the
// number of the object it works on.
using ObjectRoutine = void (*)(Engine& e, int32_t index);

inline constexpr size_t kKindCount = 17;        // ObjectKind 0-16
inline constexpr size_t kMotionTypeCount = 12;  // MotionType 0-11

// The shared empty routine of the object tables.
void DoNothing(Engine& e, int32_t index);

// Calls entry `number` of a table. Numbers come from object records, that is from game
// files and scripts: one outside the table, or an entry not filled, does nothing.
template <size_t N>
inline void Dispatch(const std::array<ObjectRoutine, N>& table, int32_t number, Engine& e,
                     int32_t index) {
  if (number < 0 || static_cast<size_t>(number) >= N) return;
  ObjectRoutine r = table[static_cast<size_t>(number)];
  if (r) r(e, index);
}

// A command of the layer above on whole objects: the running object and the four arguments
// of a script line.
using ObjectCommand = void (*)(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                               int32_t a4);

// The routines of the layers above that objects call while they move: each is handed down at
// start-up by the layer that owns it, the script layer its variables and object commands, the
// particle layer its emission. One not handed down does nothing, and a variable read gives 0.
struct HandedDownRoutines {
  double (*GetVar)(Engine& e, int32_t object, int32_t slot) = nullptr;
  void (*SetVar)(Engine& e, int32_t object, int32_t slot, double value) = nullptr;
  ObjectCommand KillObject = nullptr;
  ObjectCommand StopObject = nullptr;
  ObjectCommand StartObject = nullptr;
  ObjectRoutine EmitParticles = nullptr;
};
