#include "engine.h"

Engine::Engine(platform::Platform& p) : platform(p) {
  // What ran before the entry point in the original: the frame-time base, the MIDI end-poll
  // time and the frame-rate sample timer.
  uint32_t now = p.clock->Now();
  shell.LastFrameTime = now;
  shell.MidiPollTime = now + 1000;
  shell.FpsTimer = now;
}
