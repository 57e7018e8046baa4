#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

struct Engine;

// A draw routine: draws object `object` at its draw position (dXdwpos, dYdwpos).
using DrawRoutine = void (*)(Engine& e, int32_t object);

// One routine per DrawType 0-48.
inline constexpr size_t kDrawTypes = 49;
using DrawTableArray = std::array<DrawRoutine, kDrawTypes>;

// Fills the table for 16-bit or 32-bit pixels. Types whose routines are not built here (the 3D
// types) and type 40 hold DoNothing.
void FillDrawTable(DrawTableArray& table, bool color32);

// Fills `ObjectData::DrawTable` once at game-system start, for the colour depth in `sColor`,
// with the 3D types when 3D is in use (`s3DFlg`).
void InitDrawTable(Engine& e);

// Runs the draw routine of the object's dDrawFn; a type outside 0-48, an empty entry or an
// object number outside the table draws nothing.
void CallDrawRoutine(Engine& e, int32_t object);
