#pragma once
#include <memory>

#include "platform/clock/clock.h"
#include "platform/input/input.h"

namespace platform::sdl {

// Keyboard, mouse and joysticks over SDL: every SDL input event is turned into a buffered
// record of its device as SDL queues it, stamped with `clock`.
std::unique_ptr<Input> MakeSdlInput(Clock& clock);

}  // namespace platform::sdl
