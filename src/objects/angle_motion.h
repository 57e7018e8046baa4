#pragma once
#include <cstdint>
#include <optional>

struct Engine;

// The direction from object `index` to object `target` in angle steps, 0 up and growing
// clockwise, from centre to centre (a target on the same centre is straight up); towards its
// own start-of-frame position when the target is the object itself. Empty when either number
// lies outside the table.
std::optional<int32_t> AngleToObject(const Engine& e, int32_t index, int32_t target);

// Writes the direction from object `index` to a target object, in angle steps (0 up,
// clockwise), through the setter of `resultSlot`. The target is the value of variable
// `targetSlot` when that slot is not 0, else `target`; a target outside the table does
// nothing. Aiming at itself gives the direction from where it was at the start of the frame.
void AimAtObject(Engine& e, int32_t index, int32_t target, int32_t targetSlot, int32_t resultSlot);

// Moves object `index` by a speed along an angle. The angle is variable `angleSlot` or the
// literal; the speed variable `speedSlot` or the literal in hundredths.
void MoveAlongAngle(Engine& e, int32_t index, int32_t angle, int32_t angleSlot, int32_t speed,
                    int32_t speedSlot);
