#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine.h"
#include "harness/harness.h"
#include "particles/particle_pools.h"
#include "save/save_state.h"

// A small game for the save tests. Scene 1: a sprite, a paused emitter of 4 particles with
// trails of 3 points, a stopped sprite, a stopped emitter of 1 particle; two maps; three
// save names. Scene 2: one sprite, no emitter, no map. Scene 3: scene 1's objects with a map
// 0 of another size. Scene 4: scene 1 with an emitter of 3 particles. Scene 5: a map without
// cells.
inline const char* const kSaveGame = R"(
record 0 10000 saves
record 0 10100 320
record 0 10110 240

scene 1
  map level.map
  map small.map
  events one.evt
  savename first.sav
  savename second.sav
  savename third.sav
scene 2
  events two.evt
scene 3
  map other.map
  map small.map
  events one.evt
scene 4
  map level.map
  map small.map
  events four.evt
  savename first.sav
  savename second.sav
scene 5
  map empty.map
  events one.evt

eventdata one.evt
  direct 4
  camera 1 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    cXpos 10
  object
    kind pausedemitter
    state active
    @8 i32 4
    @12 i32 2
  object
    kind sprite
    state stopped
  object
    kind emitter
    state stopped
    @8 i32 1
end

eventdata two.evt
  direct 1
  screen 0 0 320 240
  object
    kind sprite
    state active
end

eventdata four.evt
  direct 4
  camera 1 2
  screen 0 0 320 240
  object
    kind sprite
    state active
  object
    kind pausedemitter
    state active
    @8 i32 3
    @12 i32 2
  object
    kind sprite
    state stopped
  object
    kind emitter
    state stopped
    @8 i32 1
end

mapfile level.map 4 3
  sheet 1 4
  row 1 2 3 4
  row 5 6 7 8
  row 9 10 11 12
end
mapfile small.map 2 1
  sheet 2 4
  row 1 1
end
mapfile other.map 3 3
  sheet 1 4
  row 1 1 1
end
mapfile empty.map 0 4
  sheet 1 4
end
)";

inline gamedata::Game SaveGame() {
  gamedata::Game g;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(kSaveGame, ".", g, &error)) << error;
  return g;
}

// Loads scene n through the running frame.
inline bool LoadScene(Harness& h, int32_t n) {
  Engine& e = h.engine();
  e.script.sScene = n;
  e.shell.SceneChangePending = 1;
  for (int i = 0; i < 20 && e.shell.SceneChangePending; ++i) h.Turn();
  return !e.shell.SceneChangePending && e.script.sScene == n && e.shell.QuitFlag == 0;
}

// Everything a save holds, as the running game has it.
struct GameState {
  int32_t scene = 0;
  std::array<int32_t, 100> globals{};
  std::vector<ObjectRecord> records;
  ObjectCounts counts;
  ScreenSettings screen;
  std::vector<std::vector<Particle>> particles;  // per object
  std::vector<std::vector<TrailPoint>> trails;   // per object
  std::vector<std::vector<uint8_t>> cells;       // per map

  static GameState Of(Engine& e) {
    GameState s;
    s.scene = e.script.sScene;
    s.globals = e.script.GlobalVars;
    s.records.assign(e.objects.ObjectTable.begin(),
                     e.objects.ObjectTable.begin() + e.objects.Count());
    s.counts = e.objects.Counts;
    s.screen = e.objects.Screen;
    for (int32_t i = 0; i < e.objects.Count(); ++i) {
      ParticlePool* p = PoolOf(e, i);
      s.particles.push_back(p ? p->Particles : std::vector<Particle>{});
      s.trails.push_back(p ? p->Trails : std::vector<TrailPoint>{});
    }
    for (const MapRecord& m : e.scene.MapTable) s.cells.push_back(m.Cells);
    return s;
  }
};

// Changes everything a save holds (but the objects' kinds, states and pool sizes), each
// value derived from `seed`.
inline void Stir(Engine& e, int32_t seed) {
  for (int k = 0; k < 100; ++k) e.script.GlobalVars[size_t(k)] = seed * 1000 + k;
  for (int32_t i = 0; i < e.objects.Count(); ++i) {
    ObjectRecord& r = e.objects.ObjectTable[size_t(i)];
    r.Set(field::cXpos, float(seed + i));
    r.Set(field::cYnpos, float(seed - i));
    r.Set(field::b(10), seed * 7 + i);
    r.Set(field::LineCounter, 50 + seed);
    if (ParticlePool* p = PoolOf(e, i)) {
      for (size_t k = 0; k < p->Capacity(); ++k) {
        p->Particles[k] = {seed, float(seed + int(k)), float(seed * 2), 1, 2, 0.25f, 0.5f, float(k),
                           1.5f};
        for (int32_t t = 0; t <= p->TrailLength; ++t) p->Trail(k)[t] = {float(-seed), 0};
      }
    }
  }
  e.objects.Counts.Direct = 1 + seed % 3;
  e.objects.Screen = {seed, 1, 300, 200, 2, uint8_t(seed), 3, 4};
  for (MapRecord& m : e.scene.MapTable)
    for (uint8_t& c : m.Cells) c = uint8_t(seed + (&c - m.Cells.data()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
