#include "script/save_commands.h"

#include <vector>

#include "common/bytes.h"
#include "particles/particle_pools.h"
#include "save/save_file.h"
#include "save/save_state.h"
#include "script/arguments.h"

namespace {

using Args = int32_t;

// The global-variable slots g0-g99.
constexpr int32_t kFirstGlobal = 500;
constexpr int32_t kLastGlobal = 599;

bool IsGlobalSlot(int32_t slot) { return slot >= kFirstGlobal && slot <= kLastGlobal; }

// A live object number: one of the scene's N objects (the scratch record is none).
bool IsLiveObject(const Engine& e, int32_t n) { return n >= 0 && n < e.objects.Count(); }

// The bytes of slot n's file, within the memory budget while `lease` lasts.
ReadResult ReadSlotFile(Engine& e, int32_t slot, BudgetLease& lease, std::vector<uint8_t>& bytes) {
  return ReadSaveFile(e, SaveFileName(e, slot), lease, bytes);
}

// The head of a slot's scene save; false when the file is missing, too large, damaged or
// holds only the global variables.
bool ReadSceneHead(Engine& e, int32_t slot, BudgetLease& lease, SaveHead& head) {
  std::vector<uint8_t> bytes;
  return ReadSlotFile(e, slot, lease, bytes) == ReadResult::Ok && ParseSaveHead(bytes, head) &&
         head.HasScene();
}

bool WriteSlotFile(Engine& e, int32_t slot, const SaveHead& head) {
  std::vector<uint8_t> bytes = SerializeSaveHead(head, head.HasScene());
  return e.platform.files->WriteAll(SaveFileName(e, slot), bytes.data(), bytes.size());
}

}  // namespace

void CmdRequestSave(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  ShellState& sh = e.shell;
  sh.SaveSlot = IntOperand(e, object, a2, a1);
  sh.SaveRequest = 1;
  // Named now, by this scene's save names: the save may be held for a scene change asked in
  // the same frame, and a load asked after it names its own slot.
  sh.SaveRequestFile = SaveFileName(e, sh.SaveSlot);
}

void CmdRequestLoad(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  int32_t slot = IntOperand(e, object, a2, a1);
  std::string file = SaveFileName(e, slot);
  int32_t scene = 0;
  if (!SavedSceneNumber(e, file, scene) || scene <= 0) return;  // <= 0: global variables only
  ShellState& sh = e.shell;
  e.script.sScene = scene;
  sh.SceneChangePending = 1;
  sh.LoadRequest = 1;
  sh.SaveSlot = slot;
  // The new scene may name its slots otherwise: the load reads the file that chose the scene.
  sh.LoadFileName = std::move(file);
}

void CmdPeekSaveVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetRetVal(e, object, 0);
  int32_t slot = IntOperand(e, object, a2, a1);
  BudgetLease loading(e.budget);
  std::vector<uint8_t> bytes;
  // Only the scene number and the globals are read.
  if (ReadSlotFile(e, slot, loading, bytes) != ReadResult::Ok ||
      bytes.size() < save_layout::kGlobalsEnd)
    return;
  SetRetVal(e, object, LoadI32(bytes.data() + save_layout::kSceneOffset));
  if (a3 != 0 && IsGlobalSlot(a4)) {
    size_t at = save_layout::kGlobalsOffset + 4 * size_t(a4 - kFirstGlobal);
    SetVar(e, object, a3, double(LoadI32(bytes.data() + at)));
  }
}

void CmdPokeSaveVar(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetRetVal(e, object, 0);
  int32_t slot = IntOperand(e, object, a2, a1);
  BudgetLease loading(e.budget);
  std::vector<uint8_t> bytes;
  SaveHead head;  // no file: a file of global variables only, every one 0
  ReadResult read = ReadSlotFile(e, slot, loading, bytes);
  // A file there but beyond what can be read is kept, never replaced by a new one.
  if (read == ReadResult::TooLarge || read == ReadResult::OverBudget) return;
  if (read == ReadResult::Ok && bytes.size() >= 4) {
    // A damaged file is left as it is rather than rewritten from what could be read.
    if (!ParseSaveHead(bytes, head)) return;
    if (!head.HasScene()) head.Scene = -1;
  }
  if (a4 != 0 && IsGlobalSlot(a3)) head.Globals[size_t(a3 - kFirstGlobal)] = SlotInt(e, object, a4);
  if (!WriteSlotFile(e, slot, head)) return;
  SetRetVal(e, object, 1);
}

void CmdLoadSavedObject(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetRetVal(e, object, 0);
  int32_t slot = IntOperand(e, object, a2, a1);
  int32_t target = a3, saved = a4;
  if (!IsLiveObject(e, target)) return;
  BudgetLease loading(e.budget);
  SaveHead head;
  if (!ReadSceneHead(e, slot, loading, head)) return;
  if (saved < 0 || size_t(saved) >= head.Records.size()) return;
  const ObjectRecord& record = head.Records[size_t(saved)];
  // A saved emitter brings no particles: every pool of the scene starts again empty.
  bool emitter = IsEmitterKind(record.Kind());
  if (emitter) FreeParticleArrays(e);
  e.objects.ObjectTable[size_t(target)] = record;
  if (emitter) AllocParticleArrays(e);
  SetRetVal(e, object, head.Scene);
}

void CmdStoreObjectInSave(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetRetVal(e, object, 0);
  int32_t slot = IntOperand(e, object, a2, a1);
  int32_t saved = a3, source = a4;
  if (!IsLiveObject(e, source)) return;
  BudgetLease loading(e.budget);
  SaveHead head;
  if (!ReadSceneHead(e, slot, loading, head)) return;
  if (saved >= 0 && size_t(saved) < head.Records.size())
    head.Records[size_t(saved)] = e.objects.ObjectTable[size_t(source)];
  if (!WriteSlotFile(e, slot, head)) return;
  SetRetVal(e, object, 1);
}
