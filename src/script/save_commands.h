#pragma once
#include <cstdint>

struct Engine;

// The save-file commands: request a save or a load of a slot (ops 137, 138), read or patch
// one saved global (ops 139, 176), copy one object record out of a slot's file into the
// scene or into the file from the scene (ops 182, 183).
void CmdRequestSave(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdRequestLoad(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdPeekSaveVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdPokeSaveVar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdLoadSavedObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdStoreObjectInSave(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
