#include "save/save_state.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/bytes.h"
#include "engine.h"
#include "particles/particle_pools.h"
#include "save/save_file.h"

using namespace save_layout;

namespace {

bool IsEmitter(const ObjectRecord& r) {
  return r.Kind() == kKindEmitter || r.Kind() == kKindPausedEmitter;
}

void AppendI32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  StoreI32(b, v);
  out.insert(out.end(), b, b + 4);
}

// The blocks behind the screen settings; false when a map has no cells to store.
bool AppendBlocks(Engine& e, std::vector<uint8_t>& out) {
  for (int32_t i = 0; i < e.objects.Count(); ++i) {
    if (!IsEmitter(e.objects.ObjectTable[size_t(i)])) continue;
    const ParticlePool* pool = PoolOf(e, i);
    size_t count = pool ? pool->Capacity() : 0;
    out.push_back(kTagStart);
    out.push_back(kTagParticles);
    AppendI32(out, i);
    AppendI32(out, int32_t(count));
    size_t at = out.size();
    out.resize(at + count * Particle::kSize);
    for (size_t k = 0; k < count; ++k)
      pool->Particles[k].Write(out.data() + at + k * Particle::kSize);
  }
  out.push_back(kTagStart);
  out.push_back(kTagMaps);
  for (const MapRecord& m : e.scene.MapTable) {
    if (m.Width <= 0 || m.Height <= 0) return false;
    size_t cells = size_t(m.Width) * size_t(m.Height);
    size_t at = out.size();
    out.resize(at + MapRecord::kHeaderSize + cells, 0);
    WriteMapHeader(m, out.data() + at);
    std::copy_n(m.Cells.begin(), std::min(cells, m.Cells.size()),
                out.begin() + std::ptrdiff_t(at + MapRecord::kHeaderSize));
  }
  return true;
}

// The head of the running game, its objects under scene number `scene`.
SaveHead RunningHead(Engine& e, int32_t scene) {
  SaveHead head;
  head.Scene = scene;
  head.Globals = e.script.GlobalVars;
  head.Counts = e.objects.Counts;
  head.Records.assign(e.objects.ObjectTable.begin(),
                      e.objects.ObjectTable.begin() + e.objects.Count());
  head.Screen = e.objects.Screen;
  return head;
}

// The loaded particles replace the emitter's pool when it still has as many slots; each
// keeps its slot's trail, every point of it at the loaded position.
void ApplyParticles(Engine& e, const SaveBlock& b) {
  const ObjectRecord* r = e.objects.At(b.Object);
  if (!r || b.Object >= e.objects.Count() || !IsEmitter(*r)) return;
  ParticlePool* pool = PoolOf(e, b.Object);
  if (!pool || pool->Capacity() != b.Particles.size()) return;
  for (size_t k = 0; k < b.Particles.size(); ++k) {
    const Particle& p = b.Particles[k];
    TrailPoint* trail = pool->Trail(k);
    for (int32_t t = 0; t <= pool->TrailLength; ++t) trail[t] = {p.x, p.y};
    pool->Particles[k] = p;
  }
}

// A stored map's cells replace a scene map of the same sheet and size.
void ApplyMaps(Engine& e, const SaveBlock& b) {
  std::vector<MapRecord>& maps = e.scene.MapTable;
  for (size_t i = 0; i < b.Maps.size() && i < maps.size(); ++i) {
    const MapRecord& stored = b.Maps[i];
    MapRecord& live = maps[i];
    if (live.SheetImage != stored.SheetImage || live.Width != stored.Width ||
        live.Height != stored.Height)
      continue;
    std::copy_n(stored.Cells.begin(), std::min(stored.Cells.size(), live.Cells.size()),
                live.Cells.begin());
  }
}

void ApplySceneSave(Engine& e, const SaveHead& head, const std::vector<SaveBlock>& blocks) {
  ObjectData& d = e.objects;
  e.script.sScene = head.Scene;
  e.scene.LoadedScene = head.Scene;
  e.script.GlobalVars = head.Globals;
  FreeParticleArrays(e);
  std::copy(head.Records.begin(), head.Records.end(), d.ObjectTable.begin());
  // The stored total is the scene's from now on: a file of fewer objects ends the table
  // there, the record after the last stored one becoming the scratch record, so no pass,
  // command or later save reaches the objects past it. The update ranges are limited to the
  // stored objects.
  d.ObjectTable.resize(head.Records.size() + 1);
  ObjectCounts c = head.Counts;
  int32_t n = d.Count();
  c.Total = n;
  c.Direct = std::clamp(c.Direct, 0, n);
  c.CameraFirst = std::clamp(c.CameraFirst, 0, n);
  c.CameraCount = std::clamp(c.CameraCount, 0, n - c.CameraFirst);
  d.Counts = c;
  d.Screen = head.Screen;
  AllocParticleArrays(e);
  for (const SaveBlock& b : blocks) {
    if (b.type == SaveBlock::Type::Particles)
      ApplyParticles(e, b);
    else
      ApplyMaps(e, b);
  }
}

}  // namespace

std::string SaveFileName(const Engine& e, int32_t slot) {
  const SceneData& s = e.scene;
  if (slot >= 0 && size_t(slot) < s.SaveNameList.size()) {
    int32_t index = s.SaveNameList[size_t(slot)];
    if (index >= 0 && size_t(index) < s.SceneTable.size()) {
      std::string name = s.SceneTable[size_t(index)].Text();
      if (name.size() > 127) name.resize(127);
      return name;
    }
  }
  return "save" + std::to_string(slot) + ".dat";
}

ReadResult ReadSaveFile(Engine& e, const std::string& name, BudgetLease& lease,
                        std::vector<uint8_t>& bytes) {
  BudgetLease reading = lease.Fresh();
  ReadResult read = ReadResult::OverBudget;
  try {
    read = ReadWithinBudget(*e.platform.files, name, kAnyFileSize, reading, bytes);
  } catch (const std::bad_alloc&) {
  }
  // The parsed head and blocks together are never larger than twice the file.
  if (read == ReadResult::Ok && !reading.Take(2 * uint64_t(bytes.size())))
    read = ReadResult::OverBudget;
  if (read != ReadResult::Ok) {
    bytes = {};
    return read;
  }
  lease.Absorb(reading);
  return read;
}

bool SavedSceneNumber(Engine& e, const std::string& name, int32_t& scene) {
  BudgetLease loading(e.budget);
  std::vector<uint8_t> bytes;
  if (ReadSaveFile(e, name, loading, bytes) != ReadResult::Ok || bytes.size() < 4) return false;
  scene = LoadI32(bytes.data() + kSceneOffset);
  return true;
}

bool RunningGameFile(Engine& e, int32_t scene, std::vector<uint8_t>& out) {
  out = SerializeSaveHead(RunningHead(e, scene), true);
  return AppendBlocks(e, out);
}

int WriteSaveFile(Engine& e, const std::string& name, const std::vector<uint8_t>& bytes) {
  return e.platform.files->WriteAll(name, bytes.data(), bytes.size()) ? 1 : 0;
}

int SaveState(Engine& e, const char* name) {
  std::string file = name ? std::string(name) : SaveFileName(e, e.shell.SaveSlot);
  std::vector<uint8_t> bytes;
  if (!RunningGameFile(e, e.script.sScene, bytes)) return 0;
  return WriteSaveFile(e, file, bytes);
}

int LoadState(Engine& e, const char* name) {
  ShellState& sh = e.shell;
  std::string file;
  if (name) {
    file = name;
  } else if (!sh.LoadFileName.empty()) {
    file = std::move(sh.LoadFileName);
    sh.LoadFileName.clear();
  } else {
    file = SaveFileName(e, sh.SaveSlot);
  }
  BudgetLease loading(e.budget);
  std::vector<uint8_t> bytes;
  if (ReadSaveFile(e, file, loading, bytes) != ReadResult::Ok) return 0;
  SaveHead head;
  std::vector<SaveBlock> blocks;
  try {
    if (!ParseSaveHead(bytes, head)) return 0;
    bytes = {};
    if (!head.HasScene()) {
      e.script.GlobalVars = head.Globals;
      return 1;
    }
    if (head.Records.size() > size_t(e.objects.Count())) return 0;
    if (!ParseSaveBlocks(head.Blocks, e.scene.MapTable.size(), blocks)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ApplySceneSave(e, head, blocks);
  return 1;
}
