#pragma once

struct Engine;

// The start-up state's frames: the game-system set-up, then the running state.
void RunStartupFrame(Engine& e);
// Fills the dispatch tables and the global game state; sets the window title.
void InitGameSystem(Engine& e);
// One frame of the running state.
void RunGameFrame(Engine& e);
