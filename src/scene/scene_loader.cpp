/*
 * Loads a scene in small steps, so the caller gets control back between records, and frees it
 * again. LoadSceneStep picks the phase from LoadStep: BeginScene sizes the tables,
 * ReadSceneObjects fills objects and maps, LoadNextRecord loads one resource per call, and
 * FinishScene closes the load. The phases share the tables and counters in SceneData. Objects and
 * maps must be read before images, because they decide which forms of an image get loaded.
 * FreeSceneData undoes the load and relies on the same counters and type fields to know what was
 * really opened.
 */
#include "scene/scene_loader.h"

#include <cstdio>

#include "engine.h"
#include "particles/particle_pools.h"
#include "scene/carry_over.h"
#include "scene/event_data.h"
#include "scene/map_file.h"
#include "scene/text_file.h"

namespace {

bool InRange(int32_t index, size_t size) { return index >= 0 && size_t(index) < size; }

// Matches the extension anywhere in the name, but only all in lower or all in upper case:
// "a.Ptcop" is not matched and HandleTune would open it as media.
bool IsPxtoneName(const std::string& name) {
  for (const char* ext : {".ptcop", ".pttune", ".PTCOP", ".PTTUNE"})
    if (name.find(ext) != std::string::npos) return true;
  return false;
}

bool IsOggName(const std::string& name) {
  return name.find(".ogg") != std::string::npos || name.find(".OGG") != std::string::npos;
}

// The scene image a map layer draws its tiles from, or -1.
int32_t MapSheetImage(const SceneData& s, const ObjectRecord& layer) {
  int32_t map = layer.Get(field::b(0));
  return InRange(map, s.MapTable.size()) ? s.MapTable[size_t(map)].SheetImage : -1;
}

bool IsTileDraw3D(int32_t tileDrawType) { return tileDrawType == 4 || tileDrawType == 5; }

void PrintProgress(Engine& e, const std::string& text) {
  e.scene.Devices->SysFontPrint(e, 4, e.shell.ScreenHeight - 13, text);
}

// First call: keep, free, count and allocate.
int BeginScene(Engine& e) {
  // Must come before FreeSceneData, which clears the object table this state is kept from.
  KeepObjectState(e);
  FreeSceneData(e);
  SceneData& s = e.scene;
  s.ScanPos = 0;
  s.Handled = s.Total = s.ImageCount = 0;
  s.ImagesLoaded = s.SoundsLoaded = s.TunesLoaded = 0;
  s.NeedsMarked = false;
  int32_t sounds = 0, tunes = 0, maps = 0, saves = 0, fonts = 0;
  bool events = false;
  for (const SceneRecord& r : s.SceneTable) {
    if (r.scene != e.script.sScene) continue;
    // Counts records of unknown codes too, since LoadNextRecord also spends a call on each of
    // them.
    ++s.Total;
    switch (r.code) {
      case kCodeImage:
      case kCodeTextureImage:
        ++s.ImageCount;
        break;
      case kCodeSound:
        ++sounds;
        break;
      case kCodeTune:
        ++tunes;
        break;
      case kCodeMap:
        ++maps;
        break;
      case kCodeEventData:
        events = true;
        break;
      case kCodeSaveName:
        ++saves;
        break;
      case kCodeFontName:
        ++fonts;
        break;
      default:
        break;
    }
  }
  // A scene without event data fails here with the old scene already freed; LoadStep is still 0,
  // so another call starts from the beginning.
  if (!events) return -1;
  size_t j = size_t(s.ImageCount);
  // Plain objects fill the first half and working copies the second: with 3 images, image 1 has
  // its plain object at 1 and its copy at 4.
  s.SceneImageTable.assign(2 * j, 0);
  s.ImageNeeds.assign(j, 0);
  s.SceneImages.assign(j, SceneImage{});
  s.SoundTable.assign(size_t(sounds), 0);
  // AudioRecord owns its stream through a unique_ptr and cannot be copied, so the table is cleared
  // and resized instead of using assign.
  s.AudioTable.clear();
  s.AudioTable.resize(size_t(tunes));
  s.MapTable.reserve(size_t(maps));
  s.SaveNameList.reserve(size_t(saves));
  s.FontNameList.reserve(size_t(fonts));
  s.LoadStep = 3;
  return 0;
}

// Second call: maps, event data and includes.
int ReadSceneObjects(Engine& e) {
  SceneData& s = e.scene;
  bool eventsRead = false;
  for (const SceneRecord& r : s.SceneTable) {
    if (r.scene != e.script.sScene) continue;
    std::string text = r.Text();
    if (r.code == kCodeMap) {
      s.MapTable.push_back(ReadMapFile(e, text.c_str()));
    } else if (r.code == kCodeEventData && !eventsRead) {
      // One event-data file per scene: a second record would replace the table the first
      // one's includes were applied to, so only the first is read.
      eventsRead = true;
      LoadEventData(e, text.c_str());
      ReadIncludeEvents(e);
    }
  }
  // Checked after the whole loop, so one test covers the maps, the event data and the includes.
  // The other tables stay filled until the next FreeSceneData.
  if (e.shell.QuitFlag) {
    s.ImageNeeds.clear();
    s.LoadStep = 0;
    return -1;
  }
  FreeParticleArrays(e);
  if (!AllocParticleArrays(e)) {
    // Particle pools beyond the memory budget: the event data asks for more than the player
    // may hold.
    ReportEventDataFailure(e);
    FreeParticleArrays(e);
    s.ImageNeeds.clear();
    s.LoadStep = 0;
    return -1;
  }
  s.LoadStep = 4;
  return 0;
}

// Combines the needs of all objects that share an image, so HandleImage loads each form once. An
// image no object uses keeps 0 and none of its forms is loaded.
void MarkImageNeeds(Engine& e) {
  SceneData& s = e.scene;
  const ObjectData& d = e.objects;
  for (int32_t i = 0; i < d.Count(); ++i) {
    const ObjectRecord& o = d.ObjectTable[size_t(i)];
    int32_t image = -1, needs = 0;
    if (o.Kind() == kKindSprite) {
      image = o.Get(field::dBMPID);
      needs = ImageNeedsOfDrawType(o.Get(field::dDrawFn));
    } else if (o.Kind() == kKindMapLayer) {
      image = MapSheetImage(s, o);
      needs = IsTileDraw3D(o.Get(field::dDrawFn)) && e.script.s3DFlg ? kNeedTexture : kNeedPlain;
    }
    // Objects of other kinds leave image at -1 and drop out here, as do image numbers outside the
    // scene.
    if (InRange(image, s.ImageNeeds.size())) s.ImageNeeds[size_t(image)] |= needs;
  }
}

// The image number is the record's place among the scene's image records, so ImagesLoaded advances
// even when nothing is loaded. For needs 7 (draw types 27 and 28), a code 110 record with 3D on
// loads a texture, a plain object at k and a copy at j + k; a code 100 record loads only the last
// two.
void HandleImage(Engine& e, const SceneRecord& r, size_t index) {
  SceneData& s = e.scene;
  SceneDevices& dev = *s.Devices;
  size_t k = size_t(s.ImagesLoaded);
  if (k >= s.SceneImages.size()) return;
  size_t j = s.SceneImages.size();
  int32_t needs = k < s.ImageNeeds.size() ? s.ImageNeeds[k] : 0;
  std::string name = r.Text();
  if (r.code == kCodeTextureImage) {
    if ((needs & kNeedTexture) && e.script.s3DFlg)
      s.SceneImages[k].Texture = dev.LoadTexture(e, name, 1, s.SceneImages[k].OwnAlpha);
    if (needs & kNeedPlain) s.SceneImageTable[k] = dev.LoadObject(e, name, 1);
  } else if (needs & kNeedPlain) {
    s.SceneImageTable[k] = dev.LoadObject(e, name, 2);
  }
  if (needs & kNeedCopy) s.SceneImageTable[j + k] = dev.LoadObject(e, name, 1);
  s.SceneImages[k].Record = int32_t(index);
  ++s.ImagesLoaded;
}

void HandleTune(Engine& e, const SceneRecord& r) {
  SceneData& s = e.scene;
  if (!InRange(s.TunesLoaded, s.AudioTable.size())) return;
  AudioRecord& a = s.AudioTable[size_t(s.TunesLoaded)];
  a.Name = r.Text().substr(0, AudioRecord::kNameSize);
  // A pxtone tune gets just its name and type here. The other kinds also take a slot, which
  // FreeSceneData later releases according to Type.
  if (IsPxtoneName(a.Name)) {
    a.Type = kAudioPxtone;
  } else if (IsOggName(a.Name)) {
    a.Type = kAudioOgg;
    a.SoundSlot = s.Devices->LoadSoundOgg(e, a.Name, a.Stream, 1);
  } else {
    a.Type = kAudioMedia;
    int32_t slot = s.Devices->MediaOpen(e, a.Name, 1);
    a.MediaSlot = int16_t(slot);
    s.Devices->MediaResetVolume(e, slot, -9999);
  }
  ++s.TunesLoaded;
}

void HandleRecord(Engine& e, const SceneRecord& r, size_t index) {
  SceneData& s = e.scene;
  switch (r.code) {
    case kCodeImage:
    case kCodeTextureImage:
      HandleImage(e, r, index);
      break;
    case kCodeSound:
      if (InRange(s.SoundsLoaded, s.SoundTable.size())) {
        int32_t slot = s.Devices->LoadSound(e, r.Text(), 1);
        // Stored and counted even when it is -1, so later sounds keep their numbers; FreeSceneData
        // skips negative slots.
        s.SoundTable[size_t(s.SoundsLoaded++)] = slot;
        if (slot == -1) e.shell.QuitFlag = 1;
      }
      break;
    case kCodeTune:
      HandleTune(e, r);
      break;
    case kCodeText:
      ReadTextFile(e, r.Text().c_str());
      break;
    case kCodeSaveName:
      // Keeps the record's index, not its text, so the list depends on SceneTable staying
      // unchanged.
      s.SaveNameList.push_back(int32_t(index));
      break;
    case kCodeFontName:
      s.FontNameList.push_back(int32_t(index));
      break;
    default:
      break;  // maps and event data were read by the second call
  }
}

// Calls at steps 4 and 5: one record each, then the call that finds none left.
int LoadNextRecord(Engine& e) {
  SceneData& s = e.scene;
  // Runs once per load, on the first record call, when the object and map tables are complete;
  // BeginScene resets the flag.
  if (s.LoadStep == 4 && !s.NeedsMarked) {
    MarkImageNeeds(e);
    s.NeedsMarked = true;
  }
  size_t at = s.ScanPos;
  while (at < s.SceneTable.size() && s.SceneTable[at].scene != e.script.sScene) ++at;
  if (at >= s.SceneTable.size()) {
    s.ScanPos = at;
    ++s.LoadStep;
    return 0;
  }
  // Moved past the record before it is handled, so no record is handled twice.
  s.ScanPos = at + 1;
  if (e.script.sLoadIf != 0) {
    char text[64];
    std::snprintf(text, sizeof text, "NowLoading...[%d/%d]", s.Handled, s.Total);
    PrintProgress(e, text);
  }
  HandleRecord(e, s.SceneTable[at], at);
  // With two records, the second call makes Handled 2 and LoadStep 5. The next call finds none
  // left and makes it 6, which leads to FinishScene.
  if (++s.Handled == s.Total) ++s.LoadStep;
  return 0;
}

int FinishScene(Engine& e) {
  SceneData& s = e.scene;
  s.ImageNeeds.clear();
  if (e.script.sLoadIf != 0) {
    PrintProgress(e, "Initialize...         ");
    s.Devices->Present(e);
  }
  // Back to 0, so the next LoadSceneStep call begins a new load.
  s.LoadStep = 0;
  s.LoadedScene = e.script.sScene;
  return 1;
}

}  // namespace

int32_t ImageNeedsOfDrawType(int32_t t) {
  constexpr int32_t P = kNeedPlain, C = kNeedPlain | kNeedCopy, T = kNeedTexture;
  constexpr int32_t kNeeds[49] = {
      P, P, C, C, C, C, C, C,     P,     C,  // 0-9
      P, P, P, P, P, P, C, C,     C,     C,  // 10-19
      C, C, P, C, P, C, C, C | T, C | T, C,  // 20-29
      C, P, P, C, C, T, T, 0,     P,     P,  // 30-39
      0, T, T, T, T, T, T, T,     T,         // 40-48
  };
  // Types outside 0 to 48 are treated as needing both a plain object and a working copy.
  return t >= 0 && t < 49 ? kNeeds[t] : C;
}

int LoadSceneStep(Engine& e) {
  switch (e.scene.LoadStep) {
    case 0:
      return BeginScene(e);
    case 3:
      return ReadSceneObjects(e);
    case 4:
    case 5:
      return LoadNextRecord(e);
    default:
      return FinishScene(e);
  }
}

void CreateObjectFlats(Engine& e) {
  if (e.script.s3DFlg != 1) return;
  SceneData& s = e.scene;
  const ObjectData& d = e.objects;
  // Overwrites the entries without releasing them, so the table must hold no live flats on entry;
  // FreeSceneData leaves it empty.
  s.ObjectFlatTable.assign(size_t(d.Count()), 0);
  auto texture = [&](int32_t image) -> const SceneImage* {
    return InRange(image, s.SceneImages.size()) ? &s.SceneImages[size_t(image)] : nullptr;
  };
  for (int32_t i = 0; i < d.Count(); ++i) {
    const ObjectRecord& o = d.ObjectTable[size_t(i)];
    int32_t& flat = s.ObjectFlatTable[size_t(i)];
    int32_t type = o.Get(field::dDrawFn);
    if (o.Kind() == kKindSprite) {
      const SceneImage* image = texture(o.Get(field::dBMPID));
      if (!image) continue;
      // These two types also have plain and copy forms, so a missing texture just leaves their
      // flat at 0. The equality test below selects the types that need a texture alone: 35, 36 and
      // 41 to 48.
      if (type == 27 || type == 28) {
        if (image->Texture != 0) flat = s.Devices->LoadFlat(e, image->Texture);
      } else if (ImageNeedsOfDrawType(type) == kNeedTexture) {
        flat = s.Devices->LoadFlat(e, image->Texture);
      }
    } else if (o.Kind() == kKindMapLayer && IsTileDraw3D(type)) {
      if (const SceneImage* image = texture(MapSheetImage(s, o)))
        flat = s.Devices->LoadFlat(e, image->Texture);
    }
  }
}

// Also works on a partly loaded scene, because entries never filled are recognised and skipped.
// Flats go before the textures they were made from.
void FreeSceneData(Engine& e) {
  SceneData& s = e.scene;
  SceneDevices& dev = *s.Devices;
  // Flat 0 is the camera's and never an object's.
  for (int32_t flat : s.ObjectFlatTable)
    if (flat != 0) dev.ReleaseFlat(e, flat);
  s.ObjectFlatTable.clear();
  s.CopyLoadFailed.clear();
  s.LoadedScene = 0;
  for (const SceneImage& image : s.SceneImages)
    if (image.Texture != 0) dev.ReleaseObject(e, image.Texture);
  s.SceneImages.clear();
  for (int32_t slot : s.SceneImageTable)
    if (slot != 0) dev.ReleaseObject(e, slot);
  s.SceneImageTable.clear();
  s.ImageNeeds.clear();
  // A tune HandleTune never reached still has Type 0 and matches neither branch.
  for (AudioRecord& a : s.AudioTable) {
    if (a.Type == kAudioMedia && a.MediaSlot >= 0 && a.MediaSlot < 128) {
      dev.MediaRelease(e, a.MediaSlot);
    } else if (a.Type == kAudioOgg) {
      a.Stream.reset();  // closes the decoder
      if (a.SoundSlot >= 0) dev.ReleaseSound(e, a.SoundSlot);
    }
  }
  s.AudioTable.clear();
  // Stops at SoundsLoaded because entries not yet loaded hold 0, which would pass for a real slot.
  // The counter may therefore be reset only after this loop.
  for (int32_t k = 0; k < s.SoundsLoaded && size_t(k) < s.SoundTable.size(); ++k)
    if (s.SoundTable[size_t(k)] >= 0) dev.ReleaseSound(e, s.SoundTable[size_t(k)]);
  s.SoundTable.clear();
  s.MapTable.clear();
  FreeParticleArrays(e);
  e.objects.ObjectTable.clear();
  e.objects.Counts = {};
  s.TextTable.clear();
  s.SaveNameList.clear();
  s.FontNameList.clear();
  s.Held.Release();
  s.ImageCount = s.ImagesLoaded = s.SoundsLoaded = s.TunesLoaded = 0;
  if (e.shell.pxtone.Bound()) {
    if (e.shell.pxtone.TuneStop) e.shell.pxtone.TuneStop();
    if (e.shell.pxtone.TuneRelease) e.shell.pxtone.TuneRelease();
  }
  // What the old scene's input left: the input-test mask, the render guard, the keys, the
  // joysticks' x and y and their logical buttons. Input read while the next scene loads is
  // dropped, so a key let go meanwhile would otherwise stay down in it.
  ScriptState& v = e.script;
  v.LastInputMask = 0;
  e.shell.InRender = 0;
  for (int32_t* key : {&v.sKArwU, &v.sKArwD, &v.sKArwL, &v.sKArwR, &v.sKeySp, &v.sKeySh, &v.sKey_Z,
                       &v.sKey_X, &v.sKey_C})
    *key = 0;
  for (moSystem::JoystickState& j : e.input.JoystickStates) {
    j.Axes[moSystem::kAxisX] = 0;
    j.Axes[moSystem::kAxisY] = 0;
    j.Buttons.fill(0);
  }
  e.random.Seed(e.random.LastSeed());
  // The half-rate drawing of the new scene starts on its first frame.
  v.dHalfAB = 1;
}
