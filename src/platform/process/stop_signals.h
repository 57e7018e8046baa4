#pragma once
#include <cstdint>

namespace platform {

// SIGTERM and SIGINT. The first one asks the main loop for the normal shutdown at its next
// turn; a second one, or the first when the loop has not reached a turn within `graceMs`
// (a long scene-load step), ends the process at once with status 128 + the signal, running
// nothing that could write a file.
void InstallStopSignals(uint32_t graceMs = 1000);
// The default handlers again, and any signal forgotten.
void RemoveStopSignals();
// For the main loop, at the start of each turn: true once after a stop signal came.
bool TakeStopRequest();

}  // namespace platform
