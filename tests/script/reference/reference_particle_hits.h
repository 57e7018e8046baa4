#pragma once
// The particle commands as they stood before the group tests found the group once, kept word
// for word as the yardstick the comparison tests hold the engine's commands to.
#include <cstdint>

struct Engine;

namespace reference {

void CmdGroupParticleHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4);
void CmdGroupParticleHitCircle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                               int32_t a4);

}  // namespace reference
