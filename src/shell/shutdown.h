#pragma once
#include <string>

struct Engine;

// Gives back what the game-system set-up and the scene loader took; runs once.
void ReleaseGameSystem(Engine& e);
// Releases the device layers in their fixed order and closes the window; runs once.
int ShutdownEngine(Engine& e);

// The temporary-state file: the running game, stored for the relaunched program.
inline constexpr const char* kTempStateFile = "orvtemp.bin";
// Writes the temporary-state file for a relaunch, once; sets `TempSaved` on success. True
// when the state is stored (now or before).
bool SaveTempState(Engine& e);

// The relaunch command line: the program path and the options carried over.
// mode: 0 keep, 1 full, 2 window, 3-5 two to four times, 6 half, 7 quarter;
// colour: 0 keep, 1 16-bit, 2 32-bit.
std::string BuildRelaunchCommandLine(const Engine& e, int mode, int colour);
// Saves the game, shuts down and starts the program again in another display mode.
void RestartWithScreenMode(Engine& e, int mode, int colour);
