#pragma once
#include <functional>

// What a piece of work did when it ran in a child process of its own: whether it ended
// before the watchdog, the number it returned, and the most memory it held at once.
struct BoundedRun {
  bool ended = false;
  int result = -1;
  long peakKilobytes = 0;
};

// Runs `work` in a forked child, so that a load that hangs or swells can be watched and
// ended without taking the test with it. The watchdog is a guard against a hang, never a
// speed figure: keep it far above what the work takes on a slow machine.
BoundedRun RunInChild(const std::function<int()>& work, int watchdogSeconds);
