#pragma once
#include <cstdint>

struct Engine;

// Until the object record lands: the object restart the interpreter calls.
void ResetObject(Engine& e, int32_t index, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
