#pragma once
#include <cstdint>

struct Engine;

enum class LoopTurn {
  Frame,   // the queue was emptied and a frame of the current state ran
  Waited,  // minimised, or inactive without "-nostop": the loop waited for a message
  Quit,    // the quit message arrived; the loop ends
};

// One turn of the main loop: empty the message queue, then run at most one frame.
LoopTurn RunLoopTurn(Engine& e);
// Turns until the quit message; returns its exit code.
int RunMainLoop(Engine& e);
