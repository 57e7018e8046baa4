#include "readers.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "common/bytes.h"
#include "engine.h"
#include "objects/object_state.h"
#include "particles/particle_pools.h"
#include "platform/null/null_platform.h"
#include "save/save_state.h"
#include "scene/carry_over.h"
#include "scene/event_data.h"
#include "scene/map_file.h"
#include "scene/scene_file.h"
#include "scene/scene_loader.h"
#include "scene/text_file.h"
#include "script/command_table.h"
#include "script/replay_commands.h"
#include "script/save_commands.h"
#include "script/variables.h"

namespace fuzz {
namespace fs = std::filesystem;
namespace {

std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) {
  return std::vector<uint8_t>(data, data + size);
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Where the targets write their files: memory when the system offers a file system in it,
// since every input is written and read back at least once.
fs::path ScratchRoot() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) return "/dev/shm";
  return fs::temp_directory_path();
}

SceneRecord Record(int scene, int code, const char* text) {
  SceneRecord r;
  r.scene = scene;
  r.code = code;
  r.SetText(text);
  return r;
}

// A game folder for the scene load: scene 1 uses the input as its event data, with two
// images, a map whose sheet is image 1, a text and tunes; scene 2 has an empty table.
class LoadFolder {
 public:
  LoadFolder() {
    root_ = ScratchRoot() / ("orv-fuzz-load-" + std::to_string(getpid()));
    fs::create_directories(root_);
    std::vector<SceneRecord> records = {
        Record(1, kCodeImage, "a.bmp"),        Record(1, kCodeTextureImage, "b.bmp"),
        Record(1, kCodeMap, "m.map"),          Record(1, kCodeEventData, "input.evt"),
        Record(1, kCodeTune, "t.ogg"),         Record(1, kCodeTune, "t.mid"),
        Record(1, kCodeText, "t.txt"),         Record(1, kCodeSaveName, "s.sav"),
        Record(2, kCodeEventData, "empty.evt")};
    WriteFile(root_ / "scene.scn", SerializeSceneFile(records));
    std::vector<uint8_t> map(32 + 4, 1);
    StoreI32(map.data(), 2);
    StoreI32(map.data() + 4, 2);
    StoreI32(map.data() + 12, 1);
    WriteFile(root_ / "m.map", map);
    WriteFile(root_ / "t.txt", {'a', '%', '%'});
    // An event image of no objects: its size, then 44 zero bytes packed.
    WriteFile(root_ / "empty.evt", {44, 0, 0, 0, 0, 44});
  }
  ~LoadFolder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

// An empty folder of the fuzzer's own for the files the save and replay readers open.
class ScratchFolder {
 public:
  ScratchFolder() {
    root_ = ScratchRoot() / ("orv-fuzz-saves-" + std::to_string(getpid()));
    fs::create_directories(root_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

void FillScriptTables(Engine& e) {
  InitVarGetterTable(e);
  InitVarSetterTable(e);
  InitCommandTable(e);
}

// One engine on the null platform for every input of a target: building an engine costs more
// than most inputs, so it is built once and each input puts back what the last one changed.
// The engines' memory budget: smaller than the player's, so an input that fills it (pools and
// tables sized by hostile records) still runs in milliseconds; the rules are the same.
constexpr uint64_t kTargetBudget = uint64_t(64) << 20;

struct TargetEngine {
  explicit TargetEngine(const fs::path& root) : platform(root), engine(platform) {
    engine.budget.SetLimit(kTargetBudget);
  }
  // What every target resets: the messages shown and the quit request.
  Engine& Next() {
    platform.nullDialog().boxes.clear();
    engine.shell.QuitFlag = 0;
    return engine;
  }
  platform::NullPlatform platform;
  Engine engine;
};

}  // namespace

int SceneFile(const uint8_t* data, size_t size) {
  std::vector<SceneRecord> records;
  if (ParseSceneFile(Bytes(data, size), records)) {
    for (const SceneRecord& r : records) (void)r.Text();
  }
  return 0;
}

int EventData(const uint8_t* data, size_t size) {
  EventImage image;
  if (!ParseEventData(Bytes(data, size), image)) return 0;
  ObjectData d;
  d.ObjectTable = std::move(image.records);
  d.ObjectTable.emplace_back();
  ClearNextObject(d);
  for (int32_t i = 0; i <= d.Count(); ++i) {
    ResetObject(d, i);
    (void)d.ObjectTable[size_t(i)].IncludeName();
    (void)d.ObjectTable[size_t(i)].Label();
  }
  return 0;
}

int IncludeEvents(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  EventImage include;
  if (!ParseEventData(Bytes(data + 16, size - 16), include)) return 0;
  ObjectData d;
  d.ObjectTable.resize(9);
  for (int k = 0; k < 2; ++k) {
    ObjectRecord& ref = d.ObjectTable[size_t(3 * k + 1)];
    ref.SetKind(kKindInclude);
    ref.Set(field::IncludeFirst, LoadI32(data + 8 * k));
    ref.Set(field::IncludeCount, LoadI32(data + 8 * k + 4));
  }
  for (int32_t i = 0; i < d.Count(); ++i)
    if (d.ObjectTable[size_t(i)].Kind() == kKindInclude) SpliceInclude(d, i, include);
  return 0;
}

int MapFile(const uint8_t* data, size_t size) {
  // Cells are the one thing a map allocates, and a 32-byte header can ask for 64 MiB of them:
  // a small budget refuses those before they cost a fill, as the player's budget would.
  MemoryBudget budget(uint64_t(4) << 20);
  BudgetLease cells(budget);
  MapRecord m;
  if (ParseMapFile(Bytes(data, size), m, &cells)) {
    if (m.Cells.size() != size_t(int64_t(m.Width) * m.Height)) __builtin_trap();
    (void)m.Cell(m.Width - 1, m.Height - 1);
  }
  return 0;
}

int TextFile(const uint8_t* data, size_t size) {
  (void)SplitTextFile(Bytes(data, size));
  return 0;
}

int SceneLoad(const uint8_t* data, size_t size) {
  static LoadFolder folder;
  static TargetEngine target(folder.Root());
  static bool ready = (ReadSceneFile(target.engine, "scene.scn"), true);
  (void)ready;
  WriteFile(folder.Root() / "input.evt", Bytes(data, size));
  Engine& e = target.Next();
  e.scene.LoadStep = 0;
  e.scene.Carried = {};
  e.script.s3DFlg = 1;
  e.script.sLoadIf = 1;
  for (int scene : {1, 2}) {
    e.script.sScene = scene;
    e.shell.QuitFlag = 0;
    int result = 0;
    for (int i = 0; i < 64 && result == 0; ++i) result = LoadSceneStep(e);
    e.scene.LoadStep = 0;
    if (result != 1) continue;
    CreateObjectFlats(e);
    RestoreObjectState(e);
  }
  FreeSceneData(e);
  if (e.budget.Held() != 0) __builtin_trap();  // the scene gave back all it took
  return 0;
}

int SaveFile(const uint8_t* data, size_t size) {
  static TargetEngine target(Scratch().Root());
  static bool ready = (FillScriptTables(target.engine), true);
  (void)ready;
  WriteFile(Scratch().Root() / "save0.dat", Bytes(data, size));
  Engine& e = target.Next();
  e.script.GlobalVars.fill(0);
  e.objects.ObjectTable.assign(5, ObjectRecord{});
  for (int32_t i : {1, 3}) {
    ObjectRecord& emitter = e.objects.ObjectTable[size_t(i)];
    emitter.SetKind(i == 1 ? kKindEmitter : kKindPausedEmitter);
    emitter.SetState(kStateActive);
    emitter.SetWordAt(0x008, 2);
    emitter.SetWordAt(0x00C, 1);
  }
  e.objects.Counts = {};
  e.objects.Counts.Total = 4;
  e.objects.Screen = {};
  AllocParticleArrays(e);
  e.scene.MapTable.clear();
  for (int32_t w : {2, 1}) {
    MapRecord m;
    m.Width = m.Height = w;
    m.SheetImage = w - 1;
    m.Cells.assign(size_t(w * w), 1);
    e.scene.MapTable.push_back(m);
  }
  LoadState(e, "save0.dat");
  CmdPeekSaveVar(e, 0, 0, 0, 500, 503);
  CmdLoadSavedObject(e, 0, 0, 0, 2, 1);
  CmdLoadSavedObject(e, 0, 0, 0, 1, 3);
  CmdStoreObjectInSave(e, 0, 0, 0, 0, 1);
  CmdPokeSaveVar(e, 0, 0, 0, 505, 500);
  LoadState(e, "save0.dat");
  FreeParticleArrays(e);
  if (e.budget.Held() != 0) __builtin_trap();  // the pools gave back all they took
  return 0;
}

int ReplayFile(const uint8_t* data, size_t size) {
  static TargetEngine target(Scratch().Root());
  static bool ready =
      (FillScriptTables(target.engine), target.engine.objects.ObjectTable.resize(2), true);
  (void)ready;
  WriteFile(Scratch().Root() / "record0.dat", Bytes(data, size));
  Engine& e = target.Next();
  ReplayState& r = e.script.Replay;
  std::fill(r.Buffer.begin(), r.Buffer.end(), ReplayEntry{});
  r.Position = 0;
  r.HoldCounters.fill(0);
  e.script.ReplayInputFlags.fill(0);
  CmdLoadInputRecord(e, 0, 0, 0, 0, 0);
  for (int frame = 0; frame < 8; ++frame) CmdReplayInput(e, 0, 0, 0, 0, 0);
  CmdRecordInput(e, 0, 0, 0, 0, 0);
  CmdSaveInputRecord(e, 0, 0, 0, 0, 0);
  return 0;
}

Entry EntryByName(const std::string& name) {
  if (name == "save") return SaveFile;
  if (name == "replay") return ReplayFile;
  if (name == "scene") return SceneFile;
  if (name == "events") return EventData;
  if (name == "include") return IncludeEvents;
  if (name == "map") return MapFile;
  if (name == "text") return TextFile;
  if (name == "load") return SceneLoad;
  return nullptr;
}

}  // namespace fuzz
