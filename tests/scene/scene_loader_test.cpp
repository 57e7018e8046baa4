/*
 * Drives the scene loader step by step over a small game built in memory and checks what it asks
 * of the devices and leaves in the engine. Loader connects the recording devices to a Harness
 * engine and reads the scene file, and Run repeats LoadSceneStep until it gives 1 for done or -1
 * for failure. A full load takes one call per record of the scene plus four. Event data and maps
 * are read in the second call, because the objects decide which images are loaded. Later tests
 * build flats, restore objects or free the scene after a finished load.
 */
#include "scene/scene_loader.h"

#include <gtest/gtest.h>

#include "gamedata/files.h"
#include "harness/harness.h"
#include "platform/text/text_encoding.h"
#include "scene/carry_over.h"
#include "scene/recording_devices.h"
#include "shell/shutdown.h"

namespace {

// A sprite using `image` with `drawType`.
ObjectRecord Sprite(int32_t image, int32_t drawType) {
  ObjectRecord r;
  r.SetKind(kKindSprite);
  r.SetState(kStateActive);
  r.Set(field::dBMPID, image);
  r.Set(field::dDrawFn, drawType);
  return r;
}

// A map layer on map number `map`, kept in b(0). Its dDrawFn holds the draw type of the tiles, in
// the same field where a sprite keeps its own draw type.
ObjectRecord MapLayer(int32_t map, int32_t tileDrawType) {
  ObjectRecord r;
  r.SetKind(kKindMapLayer);
  r.SetState(kStateActive);
  r.Set(field::b(0), map);
  r.Set(field::dDrawFn, tileDrawType);
  return r;
}

// An event file holding `objects`. The Direct count is taken from the list after the move, so the
// two agree; an empty list gives a count of 0.
gamedata::EventFile Events(std::vector<ObjectRecord> objects) {
  gamedata::EventFile f;
  f.objects = std::move(objects);
  f.counts.Direct = int32_t(f.objects.size());
  return f;
}

// The loader over a recording fake, scene `scene`.
struct Loader {
  Harness h;
  RecordingDevices devices;
  // The engine keeps a pointer to the `devices` member, so a Loader has to stay where it was
  // built: a copy's engine would not record into the copy's own log. The scene file is read once
  // here, and a test may change sScene later to load another scene from the same records.
  explicit Loader(const gamedata::Game& g, int scene = 1) : h(g) {
    h.engine().scene.Devices = &devices;
    h.engine().script.sScene = scene;
    ReadSceneFile(h.engine(), "scene.scn");
  }
  Engine& e() { return h.engine(); }
  // Calls the loader until it returns something other than 0; the results of every call.
  std::vector<int> Run(int maxCalls = 100) {
    std::vector<int> results;
    // The limit ends a load that keeps returning 0. The last result is then 0, so a test that
    // expects 1 or -1 fails instead of hanging.
    for (int i = 0; i < maxCalls; ++i) {
      results.push_back(LoadSceneStep(e()));
      if (results.back() != 0) break;
    }
    return results;
  }
};

}  // namespace

// Four of the five records belong to scene 1, so the load takes 4 + 4 = 8 calls and the progress
// text counts to 4; the record of scene 2 is neither counted nor loaded.
TEST(SceneLoader, OneRecordPerCallWithItsProgress) {
  gamedata::Game g;
  g.Record(1, kCodeImage, "a.bmp")
      .Record(2, kCodeImage, "other scene.bmp")
      .Record(1, kCodeSound, "s.wav")
      .Record(1, kCodeEventData, "e.evt")
      .Record(1, kCodeImage, "b.bmp")
      .EventData("e.evt", Events({Sprite(0, 0), Sprite(1, 0)}));
  Loader l(g);
  // Turns the progress text on; the next test leaves it off and expects no print or present at
  // all.
  l.e().script.sLoadIf = 1;
  l.e().shell.ScreenHeight = 240;
  EXPECT_EQ(l.Run(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
  // With a screen height of 240 the text stands at y 227, 13 above the bottom. The number in
  // brackets is the count of records already done, so it runs from 0 to 3, and the trailing blanks
  // of the last line belong to the text.
  EXPECT_EQ(
      l.devices.Calls("print"),
      (std::vector<std::string>{"print 4,227 NowLoading...[0/4]", "print 4,227 NowLoading...[1/4]",
                                "print 4,227 NowLoading...[2/4]", "print 4,227 NowLoading...[3/4]",
                                "print 4,227 Initialize...         "}));
  EXPECT_EQ(l.devices.calls.back(), "present");
  // The step counter is back at 0 after a finished load, which lets the next LoadSceneStep begin
  // another scene.
  EXPECT_EQ(l.e().scene.LoadStep, 0);
  EXPECT_EQ(l.e().shell.QuitFlag, 0);
  EXPECT_TRUE(l.e().scene.ImageNeeds.empty());
  EXPECT_EQ(l.e().scene.SoundTable, std::vector<int32_t>{1});
}

TEST(SceneLoader, WithoutProgressNothingIsPrinted) {
  gamedata::Game g;
  g.Record(1, kCodeEventData, "e.evt").EventData("e.evt", Events({}));
  Loader l(g);
  EXPECT_EQ(l.Run(), (std::vector<int>{0, 0, 0, 0, 1}));
  EXPECT_TRUE(l.devices.calls.empty());
}

// The only event data record belongs to scene 2, so scene 1 has none and the first call already
// returns -1, before a.bmp is loaded.
TEST(SceneLoader, ASceneWithoutEventDataFailsAtOnce) {
  gamedata::Game g;
  g.Record(1, kCodeImage, "a.bmp").Record(2, kCodeEventData, "e.evt");
  Loader l(g);
  EXPECT_EQ(l.Run(), std::vector<int>{-1});
  EXPECT_TRUE(l.h.dialog().boxes.empty());  // the running frame shows the scene's message
}

// The first call still returns 0, as the record exists; the file is opened in the second. This
// failure shows a message box and sets QuitFlag.
TEST(SceneLoader, AMissingEventFileFailsTheSecondCall) {
  gamedata::Game g;
  g.Record(1, kCodeEventData, "missing.evt").Record(1, kCodeImage, "a.bmp");
  Loader l(g);
  EXPECT_EQ(l.Run(), (std::vector<int>{0, -1}));
  EXPECT_EQ(l.e().shell.QuitFlag, 1);
  ASSERT_EQ(l.h.dialog().boxes.size(), 1u);
  EXPECT_EQ(l.h.dialog().boxes[0].text,
            "イベントデータファイルが開けませんでした。\nアプリケーションを終了します。");
}

// Image and texture image records share one numbering in record order, here 0 to 4. An image is
// loaded only in the forms that the draw types of its objects ask for, and the sprites with images
// 99 and -1 are out of range and mark nothing.
TEST(SceneLoader, ImagesAreNumberedAcrossBothCodesAndLoadedAsTheObjectsNeed) {
  gamedata::Game g;
  g.Record(1, kCodeEventData, "e.evt")
      .Record(1, kCodeImage, "plain.bmp")       // 0: draw type 0, plain
      .Record(1, kCodeTextureImage, "t.bmp")    // 1: draw type 2, plain and copy
      .Record(1, kCodeImage, "unused.bmp")      // 2: only draw types 37 and 40
      .Record(1, kCodeTextureImage, "tex.bmp")  // 3: draw type 35, texture only
      .Record(1, kCodeImage, "both.bmp")        // 4: draw type 2
      .EventData("e.evt", Events({Sprite(0, 0), Sprite(1, 2), Sprite(2, 37), Sprite(2, 40),
                                  Sprite(3, 35), Sprite(4, 2), Sprite(99, 2), Sprite(-1, 2)}));
  for (int with3D : {0, 1}) {
    SCOPED_TRACE(with3D ? "3D on" : "3D off");
    Loader l(g);
    l.e().script.s3DFlg = with3D;
    l.devices.textureAlpha = 1;
    EXPECT_EQ(l.Run().back(), 1);
    // The last number is the kind passed to LoadObject. The plain form of an image record has kind
    // 2 and its copy kind 1, while both forms of a texture image record have kind 1.
    std::vector<std::string> want = {"image plain.bmp 2", "image t.bmp 1", "image t.bmp 1"};
    if (with3D) want.push_back("texture tex.bmp 1");
    want.insert(want.end(), {"image both.bmp 2", "image both.bmp 1"});
    EXPECT_EQ(l.devices.calls, want);
    const SceneData& s = l.e().scene;
    EXPECT_EQ(s.ImageCount, 5);
    // The fake numbers images and textures together: plain.bmp takes 10, t.bmp takes 11 and 12,
    // and with 3D on the texture of tex.bmp takes 13, which moves both.bmp from 13 to 14.
    int32_t b = with3D ? 14 : 13;  // the slot of both.bmp
    // The table holds the plain slots of all images first and then the copies, so the copy of
    // image k is at ImageCount + k: image 1 has its copy, slot 12, at 5 + 1 = 6. A form that was
    // not loaded is 0.
    EXPECT_EQ(s.SceneImageTable, (std::vector<int32_t>{10, 11, 0, 0, b, 0, 12, 0, 0, b + 1}));
    ASSERT_EQ(s.SceneImages.size(), 5u);
    EXPECT_EQ(s.SceneImages[3].Texture, with3D ? 13 : 0);
    // OwnAlpha comes from the alpha that LoadTexture hands back, preset to 1 above; with 3D off no
    // texture is loaded and it stays 0.
    EXPECT_EQ(s.SceneImages[3].OwnAlpha, with3D);
    // Record is the index among the scene's records, not the image number; the event data record
    // takes index 0, so image k is record k + 1.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s.SceneImages[k].Record, k + 1);
  }
}

// Pins the forms needed for each draw type. The values -1 and 1000 show that a type outside the
// known range is treated as plain and copy, while 37 and 40 need no image at all.
TEST(SceneLoader, DrawTypeNeeds) {
  struct Case {
    std::vector<int32_t> types;
    int32_t needs;
  } cases[] = {
      {{0, 1, 8, 10, 11, 12, 13, 14, 15, 22, 24, 31, 32, 38, 39}, kNeedPlain},
      {{2, 3, 4, 5, 6, 7, 9, 16, 17, 18, 19, 20, 21, 23, 25, 26, 29, 30, 33, 34, 49, -1, 1000},
       kNeedPlain | kNeedCopy},
      {{27, 28}, kNeedPlain | kNeedCopy | kNeedTexture},
      {{35, 36, 41, 42, 43, 44, 45, 46, 47, 48}, kNeedTexture},
      {{37, 40}, 0},
  };
  for (const Case& c : cases)
    for (int32_t t : c.types) EXPECT_EQ(ImageNeedsOfDrawType(t), c.needs) << "draw type " << t;
}

// A map layer names a map, and the map names its sheet image, so the maps must be known before the
// images are chosen. Tile types follow their own rule: tile type 4 asks for a texture with 3D on
// and a plain image otherwise, whereas sprite draw type 4 asks for plain and copy.
TEST(SceneLoader, MapLayersNeedTheSheetOfTheirMap) {
  MapRecord sheet0, sheet1;
  sheet0.Width = sheet1.Width = 1;
  sheet0.Height = sheet1.Height = 1;
  sheet0.Cells = sheet1.Cells = {1};
  sheet0.SheetImage = 1;
  // No layer uses map 1, so image 0 must stay unloaded. If the layer with map 5 were clamped to
  // the last map, zero.bmp would appear in the log.
  sheet1.SheetImage = 0;
  gamedata::Game g;
  g.Record(1, kCodeImage, "zero.bmp")
      .Record(1, kCodeTextureImage, "one.bmp")
      .Record(1, kCodeMap, "m0.map")
      .Record(1, kCodeMap, "m1.map")
      .Record(1, kCodeEventData, "e.evt")
      .Map("m0.map", sheet0)
      .Map("m1.map", sheet1)
      .EventData("e.evt", Events({MapLayer(0, 4), MapLayer(5, 0), MapLayer(-1, 0)}));
  for (int with3D : {0, 1}) {
    Loader l(g);
    l.e().script.s3DFlg = with3D;
    EXPECT_EQ(l.Run().back(), 1);
    // Map 0's layer draws image 1 in 3D (tile type 4) when 3D is on; maps out of range
    // mark nothing, so image 0 is not loaded.
    EXPECT_EQ(l.devices.calls, with3D ? std::vector<std::string>{"texture one.bmp 1"}
                                      : std::vector<std::string>{"image one.bmp 1"})
        << with3D;
    ASSERT_EQ(l.e().scene.MapTable.size(), 2u);
    EXPECT_EQ(l.e().scene.MapTable[0].SheetImage, 1);
    EXPECT_EQ(l.e().scene.MapTable[1].SheetImage, 0);
  }
}

// The name alone picks the player. An ogg ending counts in all lower or all upper case, so
// mixed.Ogg goes to the media player, and .pttune counts even in the middle of a name.
TEST(SceneLoader, TunesByTheirNames) {
  gamedata::Game g;
  g.Record(1, kCodeEventData, "e.evt")
      .Record(1, kCodeTune, "song.PTCOP")
      .Record(1, kCodeTune, "loop.ogg")
      .Record(1, kCodeTune, "mixed.Ogg")
      .Record(1, kCodeTune, "x.pttune.ogg")
      .Record(1, kCodeTune, "bgm.OGG")
      .EventData("e.evt", Events({}));
  Loader l(g);
  EXPECT_EQ(l.Run().back(), 1);
  EXPECT_EQ(l.devices.calls, (std::vector<std::string>{"ogg loop.ogg 1", "media mixed.Ogg 1",
                                                       "media volume 0 -9999", "ogg bgm.OGG 1"}));
  const auto& a = l.e().scene.AudioTable;
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[0].Type, kAudioPxtone);
  EXPECT_EQ(a[1].Type, kAudioOgg);
  EXPECT_EQ(a[1].SoundSlot, 1);
  EXPECT_NE(a[1].Stream, nullptr);
  EXPECT_EQ(a[2].Type, kAudioMedia);
  EXPECT_EQ(a[2].MediaSlot, 0);
  EXPECT_EQ(a[3].Type, kAudioPxtone);  // the pxtone names are tested first
  EXPECT_EQ(a[4].Name, "bgm.OGG");
}

// A sound that cannot be loaded does not stop the steps: Run still ends with 1, and only QuitFlag
// tells of the failure.
TEST(SceneLoader, AFailedSoundQuitsAfterTheLoadWithoutAMessageOfItsOwn) {
  gamedata::Game g;
  g.Record(1, kCodeSound, "bad.wav")
      .Record(1, kCodeEventData, "e.evt")
      .Record(1, kCodeSound, "good.wav")
      .EventData("e.evt", Events({}));
  Loader l(g);
  l.devices.failing["bad.wav"] = true;
  EXPECT_EQ(l.Run().back(), 1);  // the load goes on
  EXPECT_EQ(l.e().shell.QuitFlag, 1);
  EXPECT_TRUE(l.h.dialog().boxes.empty());
  // The failed sound keeps its place as -1, so later sounds keep their index; good.wav is still
  // entry 1 and gets slot 1, as the failure used up no number.
  EXPECT_EQ(l.e().scene.SoundTable, (std::vector<int32_t>{-1, 1}));
}

TEST(SceneLoader, TextsSaveNamesAndFonts) {
  gamedata::Game g;
  g.Record(1, kCodeFontName, "ＭＳ ゴシック")
      .Record(1, kCodeEventData, "e.evt")
      .Record(1, kCodeSaveName, "first.sav")
      .Record(1, kCodeText, "one.txt")
      .Record(1, kCodeText, "two.txt")
      .Record(1, kCodeSaveName, "second.sav")
      .Record(1, 12345, "an unknown code")
      .Text("one.txt", "old%%")
      .Text("two.txt", "A%%B%%", true)
      .EventData("e.evt", Events({}));
  Loader l(g);
  // Seven records plus four calls; the record with the unknown code takes a call like the others
  // but causes no error.
  EXPECT_EQ(l.Run().size(), 7u + 4u);
  const SceneData& s = l.e().scene;
  EXPECT_EQ(s.TextTable, (std::vector<std::string>{"A", "B"}));  // the later file replaces
  // The lists hold indices into SceneTable: the font name is record 0, and the save names are
  // records 2 and 5.
  EXPECT_EQ(s.SaveNameList, (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(s.FontNameList, std::vector<int32_t>{0});
  // The record keeps its text in code page 932, so it is converted before it is compared with the
  // UTF-8 literal.
  EXPECT_EQ(platform::Cp932ToUtf8(s.SceneTable[size_t(s.FontNameList[0])].Text()), "ＭＳ ゴシック");
}

// A missing map ends the load in the second call, although its record comes after the event data.
// A missing text is noticed only at its own record, and the load then runs to its end: 2 + 4 = 6
// calls, the last returning 1.
TEST(SceneLoader, AMissingMapOrTextFileShowsItsMessageAndQuits) {
  struct Case {
    int code;
    const char* message;
    std::vector<int> results;
  } cases[] = {
      {kCodeMap, "マップファイルが開けませんでした。\nアプリケーションを終了します。", {0, -1}},
      {kCodeText,
       "テキストファイルが開けませんでした。\nアプリケーションを終了します。",
       {0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    gamedata::Game g;
    g.Record(1, kCodeEventData, "e.evt")
        .Record(1, c.code, "missing")
        .EventData("e.evt", Events({}));
    Loader l(g);
    EXPECT_EQ(l.Run(), c.results);
    EXPECT_EQ(l.e().shell.QuitFlag, 1);
    ASSERT_EQ(l.h.dialog().boxes.size(), 1u);
    EXPECT_EQ(l.h.dialog().boxes[0].text, c.message);
    // The missing map still has its entry, with width 0, so the numbering of the maps is kept.
    if (c.code == kCodeMap) {
      ASSERT_EQ(l.e().scene.MapTable.size(), 1u);
      EXPECT_EQ(l.e().scene.MapTable[0].Width, 0);
    }
  }
}

// The two files differ in their number of objects, so a count of 1 shows that a.evt was read. The
// second record still takes a call of its own, which gives 2 + 4 = 6.
TEST(SceneLoader, OnlyTheFirstEventDataRecordIsRead) {
  gamedata::EventFile two = Events({Sprite(0, 0), Sprite(0, 0)});
  gamedata::Game g;
  g.Record(1, kCodeEventData, "a.evt")
      .Record(1, kCodeEventData, "b.evt")
      .EventData("a.evt", Events({Sprite(0, 0)}))
      .EventData("b.evt", two);
  Loader l(g);
  EXPECT_EQ(l.Run().size(), 6u);
  EXPECT_EQ(l.e().objects.Count(), 1);
}

// CreateObjectFlats keeps one entry per object, in object order, and 0 for an object without a
// flat. Objects 2 and 4 name an image and a map that do not exist, and object 5 has a draw type
// without a texture.
TEST(SceneLoader, ObjectFlatsWithThreeD) {
  MapRecord map;
  map.Width = map.Height = 1;
  map.Cells = {1};
  map.SheetImage = 1;
  gamedata::Game g;
  g.Record(1, kCodeEventData, "e.evt")
      .Record(1, kCodeTextureImage, "a.bmp")
      .Record(1, kCodeTextureImage, "b.bmp")
      .Record(1, kCodeMap, "m.map")
      .Map("m.map", map)
      .EventData("e.evt", Events({Sprite(0, 27), Sprite(1, 35), Sprite(7, 35), MapLayer(0, 5),
                                  MapLayer(3, 5), Sprite(0, 0)}));
  for (int with3D : {0, 1}) {
    Loader l(g);
    l.e().script.s3DFlg = with3D;
    ASSERT_EQ(l.Run().back(), 1);
    // Drops the lines of the load, so that the comparison below sees only the calls for flats.
    l.devices.calls.clear();
    CreateObjectFlats(l.e());
    const SceneData& s = l.e().scene;
    if (!with3D) {
      EXPECT_TRUE(l.devices.calls.empty());
      EXPECT_TRUE(s.ObjectFlatTable.empty());
      continue;
    }
    int32_t texA = s.SceneImages[0].Texture, texB = s.SceneImages[1].Texture;
    ASSERT_NE(texA, 0);
    ASSERT_NE(texB, 0);
    // The second flat of texB belongs to the map layer, whose sheet is image 1: flats are made per
    // object and not shared between objects with the same texture.
    EXPECT_EQ(l.devices.calls, (std::vector<std::string>{"flat " + std::to_string(texA),
                                                         "flat " + std::to_string(texB),
                                                         "flat " + std::to_string(texB)}));
    EXPECT_EQ(s.ObjectFlatTable, (std::vector<int32_t>{100, 101, 0, 102, 0, 0}));
  }
}

// Frees a scene that holds one of each kind of device resource and checks the order: flats,
// images, tunes, then sounds. A tune whose load failed has nothing to release, so none.mid adds no
// line.
TEST(SceneLoader, FreeingReleasesEverythingInOrderAndReseeds) {
  gamedata::Game g;
  g.Record(1, kCodeEventData, "e.evt")
      .Record(1, kCodeTextureImage, "a.bmp")
      .Record(1, kCodeSound, "s.wav")
      .Record(1, kCodeTune, "t.ogg")
      .Record(1, kCodeTune, "t.mid")
      .Record(1, kCodeTune, "none.mid")
      .Record(1, kCodeText, "t.txt")
      .Text("t.txt", "x%%")
      .EventData("e.evt", Events({Sprite(0, 27)}));
  Loader l(g);
  l.devices.failing["none.mid"] = true;
  l.e().script.s3DFlg = 1;
  ASSERT_EQ(l.Run().back(), 1);
  CreateObjectFlats(l.e());
  // image a.bmp: texture 10, plain 11, copy 12; sound 1; ogg slot 2; media 0.
  l.e().random.Seed(77);
  // These draws move the sequence on, so the comparison with a fresh generator below holds only if
  // freeing starts again from seed 77.
  for (int i = 0; i < 3; ++i) l.e().random.Next();
  for (auto& j : l.e().input.JoystickStates) {
    j.Axes.fill(5);
    j.Buttons.fill(1);
    j.RawButtons.fill(1);
  }
  l.e().script.LastInputMask = 0x21;
  l.devices.calls.clear();
  FreeSceneData(l.e());
  EXPECT_EQ(l.e().script.LastInputMask, 0);
  for (const auto& j : l.e().input.JoystickStates) {
    // Only the first two axes are cleared; the other eight keep the 5 set above. All buttons are
    // cleared, but the raw buttons keep their state.
    EXPECT_EQ(j.Axes, (std::array<int32_t, 10>{0, 0, 5, 5, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(j.Buttons, (std::array<int32_t, 12>{}));
    EXPECT_EQ(j.RawButtons[0], 1);
  }
  EXPECT_EQ(l.devices.calls,
            (std::vector<std::string>{"release flat 100", "release image 10", "release image 11",
                                      "release image 12", "release sound 2", "release media 0",
                                      "release sound 1"}));
  const SceneData& s = l.e().scene;
  EXPECT_TRUE(s.SceneImageTable.empty() && s.SceneImages.empty() && s.SoundTable.empty() &&
              s.AudioTable.empty() && s.MapTable.empty() && s.TextTable.empty() &&
              s.ObjectFlatTable.empty());
  EXPECT_TRUE(l.e().objects.ObjectTable.empty());
  Random fresh;
  fresh.Seed(77);
  EXPECT_EQ(l.e().random.Next(), fresh.Next());
  l.devices.calls.clear();
  FreeSceneData(l.e());  // twice: nothing left to release
  EXPECT_TRUE(l.devices.calls.empty());
}

// Keys and the half-frame flag start every scene afresh: the old scene's key-up events are
// lost while the new one loads, and the half-rate drawing starts on the same frame each time.
TEST(SceneLoader, FreeingClearsTheKeysTheRenderGuardAndStartsTheHalfFrame) {
  gamedata::Game g;
  g.Record(1, kCodeEventData, "e.evt").EventData("e.evt", Events({Sprite(0, 0)}));
  Loader l(g);
  ASSERT_EQ(l.Run().back(), 1);
  ScriptState& s = l.e().script;
  // Pointers into the live script state, so the loop after FreeSceneData reads what the call left
  // there.
  int32_t* keys[] = {&s.sKArwU, &s.sKArwR, &s.sKArwD, &s.sKArwL, &s.sKeySp,
                     &s.sKeySh, &s.sKey_Z, &s.sKey_X, &s.sKey_C};
  for (int32_t* k : keys) *k = 1;
  s.dHalfAB = 0;
  l.e().shell.InRender = 1;
  FreeSceneData(l.e());
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(*keys[i], 0) << "key " << i;
  EXPECT_EQ(s.dHalfAB, 1);
  EXPECT_EQ(l.e().shell.InRender, 0);
}

// The old scene's object asks for the carry with cDataCp, and the object at the same index in the
// new scene receives it only if its kind is the same. With a sprite in both scenes b(0) becomes 7;
// with an emitter in the second it stays at that scene's own 3.
TEST(SceneLoader, ASceneChangeCarriesWhatObjectsAskFor) {
  auto scene = [](int32_t b0, int32_t dataCp, int32_t kind) {
    // Draw type 40 needs no image, so these scenes work without image records.
    std::vector<ObjectRecord> objects(6, Sprite(0, 40));
    objects[5] = Sprite(0, 40);
    objects[5].SetKind(kind);
    objects[5].Set(field::cDataCp, dataCp);
    objects[5].Set(field::b(0), b0);
    return Events(objects);
  };
  struct Case {
    int32_t kindInB;
    int32_t b0;
  } cases[] = {{kKindSprite, 7}, {kKindEmitter, 3}};
  for (const Case& c : cases) {
    gamedata::Game g;
    g.Record(1, kCodeEventData, "a.evt")
        .Record(2, kCodeEventData, "b.evt")
        .EventData("a.evt", scene(7, 1, kKindSprite))
        .EventData("b.evt", scene(3, 0, c.kindInB));
    Loader l(g);
    ASSERT_EQ(l.Run().back(), 1);
    RestoreObjectState(l.e());
    // The test does not save the objects itself: loading scene 2 has to keep the state of scene 1
    // before its objects are replaced, and RestoreObjectState then writes it into the new ones.
    l.e().script.sScene = 2;
    ASSERT_EQ(l.Run().back(), 1);
    RestoreObjectState(l.e());
    EXPECT_EQ(l.e().objects.ObjectTable[5].Get(field::b(0)), c.b0) << "kind " << c.kindInB;
  }
}

TEST(SceneLoader, ReleasingTheGameSystemFreesTheScene) {
  gamedata::Game g;
  g.Record(1, kCodeEventData, "e.evt")
      .Record(1, kCodeImage, "a.bmp")
      .EventData("e.evt", Events({Sprite(0, 0)}));
  Loader l(g);
  ASSERT_EQ(l.Run().back(), 1);
  // Without this call, the check of Carried.Taken at the end could pass even if the release left
  // carried state alone.
  KeepObjectState(l.e());
  l.devices.calls.clear();
  ReleaseGameSystem(l.e());
  EXPECT_EQ(l.devices.calls, std::vector<std::string>{"release image 10"});
  EXPECT_TRUE(l.e().objects.ObjectTable.empty());
  EXPECT_TRUE(l.e().scene.SceneImageTable.empty());
  EXPECT_FALSE(l.e().scene.Carried.Taken);
}
