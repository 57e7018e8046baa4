#pragma once
#include "common/memory_budget.h"
#include "common/random.h"
#include "media/d3d/d3d_state.h"
#include "media/draw/draw_state.h"
#include "media/input/input_state.h"
#include "media/music/music_state.h"
#include "media/net/net_state.h"
#include "media/sound/sound_state.h"
#include "objects/angles.h"
#include "objects/object_state.h"
#include "particles/particle_state.h"
#include "platform/platform.h"
#include "scene/scene_state.h"
#include "script/script_state.h"
#include "shell/shell_state.h"

// The engine context: every piece of process-wide state of the player, grouped by
// subsystem area, reached through one object. A test builds a fresh Engine per case, so
// nothing leaks from one run into the next.
struct Engine {
  explicit Engine(platform::Platform& p);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  platform::Platform& platform;
  // Declared before the states whose leases give memory back to it.
  MemoryBudget budget;

  ShellState shell;
  SceneData scene;
  ObjectData objects;
  AngleState angles;
  ParticleData particles;
  ScriptState script;
  moDraw::State draw;
  mo4D::State d3d;
  moSound::State sound;
  moMusic::State music;
  moSystem::State input;
  NetState net;
  Random random;
};
