#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/budgeted_read.h"

struct Engine;

// The name of save slot n: the text of the scene's n-th save-name record when it has one
// (at most 127 characters), else "save" n ".dat".
std::string SaveFileName(const Engine& e, int32_t slot);

// Reads a save file (or the temporary-state file) whole within the memory budget: its bytes,
// and room for the head and blocks parsed from them or written back, are taken from `lease`
// before they are allocated. Only the size bounds a save: it holds as many objects and
// particles as its scene had. Nothing is taken unless the result is Ok.
ReadResult ReadSaveFile(Engine& e, const std::string& name, BudgetLease& lease,
                        std::vector<uint8_t>& bytes);

// The scene number at the head of a save file; false when it cannot be read.
bool SavedSceneNumber(Engine& e, const std::string& name, int32_t& scene);

// The file of the running game as SaveState writes it, its objects stored under scene number
// `scene`; false when a map has no cells to store.
bool RunningGameFile(Engine& e, int32_t scene, std::vector<uint8_t>& out);
// Writes a save file's bytes to `name`, replacing the old file only once the whole of it is
// written. 1 written, 0 failed.
int WriteSaveFile(Engine& e, const std::string& name, const std::vector<uint8_t>& bytes);

// Writes the running game (the scene number, the globals, the object table, the screen
// settings, every emitter's particles and every map) to `name`, or with a null name to the current
// save slot's file. The file is replaced only once the whole of it is written. 1 written, 0 failed
// (a map without cells cannot be saved).
int SaveState(Engine& e, const char* name);

// Reads a save file back into the scene just loaded; a null name reads the file the load
// request named. The file is read whole and checked before anything of it is applied: a
// damaged file, or one of more objects than the scene, changes nothing and gives 0. A file
// of global variables only restores the globals.
int LoadState(Engine& e, const char* name);
