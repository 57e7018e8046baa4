#pragma once
#include <string>

struct Engine;

// The program's entry: from the command line to the end of the main loop. `fullCommandLine`
// is the program path followed by the arguments; `arguments` is the argument string alone.
// Returns the exit status (0 on every exit).
int WinMain(Engine& e, const std::string& fullCommandLine, const std::string& arguments);

// The part of WinMain before the main loop. False when the program stops early (no scene
// file, no window): WinMain then returns 0.
bool StartProgram(Engine& e, const std::string& fullCommandLine, const std::string& arguments);

// Chooses the colour depth, starts the display and enters the start-up state.
void InitScreen(Engine& e);

// The folder of the game's files, ending in a separator.
std::string GetProgramDirectory(Engine& e, int flag = 0);
