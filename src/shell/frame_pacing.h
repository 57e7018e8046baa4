#pragma once
#include <cstdint>

struct Engine;

// The frame time of this frame: 14 ms with vertical sync (the vertical-blank wait does the
// final alignment), else the 17, 16, 17 ms cycle that gives 60 frames in 50 ms steps.
void ChooseFrameTime(Engine& e);
// How long the frame still has to wait, in ms, measured from the last present: negative
// when the frame is late. Computed wide and signed, so a late frame never waits.
int64_t RemainingFrameTime(Engine& e);
// Waits out the frame time by `sSleepW`: a sleep that ends when the time is up, repeated
// Sleep(0), or a busy wait.
void WaitFrameTime(Engine& e);
// The pacing end of a frame while presenting is on: wait, present (neither on a skipped
// frame), take the present time, measure the frame rate every 2 seconds and give up
// vertical sync when the display runs far above 60 frames a second. With vertical sync on a
// screen that keeps to the display's 60 Hz clock, the wait is one, to the frame's tick.
void PaceAndPresent(Engine& e);

// Starts the frame clock again from now: the next frame's delta counts from this moment (at
// start-up, and when the window comes back from being inactive).
void ResetFrameClock(Engine& e);
