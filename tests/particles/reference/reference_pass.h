#pragma once
// The particle pass, motion styles and draw styles as they stood before the pass was made
// fast, kept word for word as the yardstick the comparison tests hold the engine's code to.
// Its tables are its own; it shares the engine's emission, primitives and draw types.
#include <array>
#include <cstdint>

#include "particles/particle_state.h"

struct Engine;

namespace reference {

using MotionRoutine = void (*)(Engine& e, int32_t emitter, int32_t slot);
using DrawRoutine = void (*)(Engine& e, int32_t owner, int32_t slot, int32_t drawer);

// The reference's own tables, filled by its update before every pass.
std::array<MotionRoutine, kParticleMotionStyles>& MotionTable();
std::array<DrawRoutine, kParticleDrawStyles>& DrawTable();

void RefInitMotionTable(Engine& e);
void RefSetDrawTable16(Engine& e);
void RefSetDrawTable32(Engine& e);
void RefClearDrawTable(Engine& e);
void RefPrepareScript(Engine& e, int32_t emitter);

void RefUpdateEmitter(Engine& e, int32_t index);
void RefParticleSystemRoutine(Engine& e, int32_t index);

}  // namespace reference
