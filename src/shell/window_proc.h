#pragma once
#include <cstdint>

#include "platform/window/messages.h"

struct Engine;

// The main window's procedure: turns window messages into the shell's state.
intptr_t WindowProc(Engine& e, const platform::Msg& msg);
// What the desktop does with a message the procedure passes on.
intptr_t DefWindowProc(Engine& e, const platform::Msg& msg);
// Destroys the main window; the destroy message is handled at once, as the desktop sends it.
void DestroyMainWindow(Engine& e);

// Esc, Alt+F4 and Alt+Enter.
void OnKeyDown(Engine& e, int key);
