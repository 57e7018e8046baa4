#pragma once
#include <cstring>
#include <filesystem>

#include "engine.h"
#include "particles/emitter_update.h"
#include "platform/null/null_platform.h"
#include "script/handed_down.h"

// A scene of `n` zeroed objects (plus the scratch record) on the null platform, for driving
// the motion routines directly.
struct MotionWorld {
  explicit MotionWorld(int n) {
    e.objects.ObjectTable.resize(size_t(n) + 1);
    e.objects.Counts.Total = n;
    // What the game-system start hands down: the object commands of routes, the variables
    // of angle motion, emission.
    HandDownScriptRoutines(e);
    HandDownParticleRoutines(e);
  }
  ObjectRecord& at(int i) { return e.objects.ObjectTable.at(size_t(i)); }
  platform::NullWindow& window() { return platform.nullWindow(); }

  platform::NullPlatform platform{std::filesystem::temp_directory_path()};
  Engine e{platform};
};

inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
