// Small hostile files must not exhaust memory: each case runs the whole player in a child
// process limited to 4 GB of address space (as under `ulimit -v 4000000`). Every case ends
// with the failing file's own message and the normal shutdown, never an abort.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/memory_budget.h"
#include "gamedata/files.h"
#include "harness/address_sanitizer.h"
#include "harness/harness.h"
#include "harness/picture_files.h"
#include "harness/sparse_file.h"
#include "media/sound/mo_sound.h"
#include "objects/object_state.h"
#include "platform/window/messages.h"
#include "scene/scene_file.h"
#include "scene/scene_loader.h"

namespace {

[[maybe_unused]] constexpr rlim_t kAddressLimit = rlim_t(4000000) * 1024;

const char* kMapMessage = "マップファイルが開けませんでした。\nアプリケーションを終了します。";
const char* kEventMessage =
    "イベントデータファイルが開けませんでした。\nアプリケーションを終了します。";

struct Outcome {
  bool exited = false;  // the child ended through exit, not a signal
  int status = -1;      // 0: the player shut down normally
  std::vector<std::string> messages;

  int Count(const std::string& text) const {
    return int(std::count(messages.begin(), messages.end(), text));
  }
  int CountStarting(const std::string& text) const {
    return int(std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.rfind(text, 0) == 0; }));
  }
};

// Runs the game until the player quits, in a child under the address-space limit. With
// `closeWhenLoaded`, the window is closed once the first scene stands (for a game that goes
// on after its failures); a game that stopped before that ends with status 4.
Outcome RunLimited(Harness& h, bool closeWhenLoaded = false) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    // Nothing may leave the child but through _exit: an exception (an allocation failure the
    // player did not catch) is an abort of the player, status 3.
    int status = 3;
    try {
      close(pipeFds[0]);
      // AddressSanitizer reserves terabytes of address space for its shadow before main, so
      // under it the limit would refuse every allocation; the budget still has to hold alone.
#if !ORV_ADDRESS_SANITIZER
      rlimit limit{kAddressLimit, kAddressLimit};
      setrlimit(RLIMIT_AS, &limit);
#endif
      bool quit = false, stood = !closeWhenLoaded;
      if (h.Start()) {
        if (closeWhenLoaded) {
          for (int i = 0;
               i < 100 && (h.engine().shell.AppState != 2 || h.engine().shell.SceneChangePending);
               ++i)
            h.Turn();
          const ShellState& sh = h.engine().shell;
          stood = sh.AppState == 2 && !sh.SceneChangePending && !sh.ShutdownStarted;
          h.Post(platform::WM_CLOSE);
        }
        quit = h.RunUntilQuit(400);
      }
      std::string report;
      for (const auto& box : h.dialog().boxes) report += box.text + '\x1e';
      (void)!write(pipeFds[1], report.data(), report.size());
      status = !quit ? 2 : stood ? 0 : 4;
    } catch (...) {
    }
    _exit(status);
  }
  close(pipeFds[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Outcome out;
  out.exited = WIFEXITED(status);
  out.status = out.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  for (size_t start = 0, end; (end = report.find('\x1e', start)) != std::string::npos;
       start = end + 1)
    out.messages.push_back(report.substr(start, end - start));
  return out;
}

Outcome RunLimited(const gamedata::Game& game, bool closeWhenLoaded = false) {
  Harness h(game);
  return RunLimited(h, closeWhenLoaded);
}

// Scene 1 of a 640 x 480 game: its event data and the records a case adds.
gamedata::Game GameWith(const gamedata::EventFile& events = {}) {
  gamedata::Game g;
  g.Record(0, kSettingScreenWidth, "640").Record(0, kSettingScreenHeight, "480");
  g.Record(1, kCodeEventData, "scene1.evt").EventData("scene1.evt", events);
  return g;
}

// Sprites drawing scene images 0 to n - 1, so the loader loads every image.
gamedata::EventFile SpritesOfImages(int n) {
  gamedata::EventFile events;
  for (int k = 0; k < n; ++k) {
    ObjectRecord& o = events.Add();
    o.SetKind(kKindSprite);
    o.Set(field::dBMPID, k);
    o.Set(field::dDrawFn, 0);
  }
  return events;
}

TEST(LoadBudget, AThirtyTwoByteMapNamedAHundredTimes) {
  // 8192 x 8192 cells (64 MiB) each, none of them stored.
  MapRecord big;
  big.Width = big.Height = 8192;
  std::vector<uint8_t> header = gamedata::MapFileBytes(MapRecord{});
  StoreI32(header.data(), big.Width);
  StoreI32(header.data() + 4, big.Height);
  ASSERT_EQ(header.size(), 32u);
  gamedata::Game g = GameWith();
  g.File("big.map", header);
  for (int i = 0; i < 100; ++i) g.Record(1, kCodeMap, "big.map");

  Outcome out = RunLimited(g);
  EXPECT_TRUE(out.exited);
  EXPECT_EQ(out.status, 0);
  // The maps that fit are read; each one beyond the budget gets the map message.
  EXPECT_GE(out.Count(kMapMessage), 90);
  EXPECT_LT(out.Count(kMapMessage), 100);
}

TEST(LoadBudget, AValidSixteenMegabyteEventFile) {
  // Two million zero records: the file packs 2 GB of zeros into 16 MB of zero runs.
  const uint32_t n = 2000000;
  ObjectCounts counts;
  counts.Total = int32_t(n);
  std::vector<uint8_t> head(ObjectCounts::kSize), tail(ScreenSettings::kSize);
  counts.Write(head.data());
  uint64_t zeros = uint64_t(n) * ObjectRecord::kSize;
  std::vector<uint8_t> file(4);
  StoreU32(file.data(), uint32_t(head.size() + zeros + tail.size()));
  std::vector<uint8_t> packed = gamedata::PackZeroRuns(head);
  file.insert(file.end(), packed.begin(), packed.end());
  for (uint64_t left = zeros; left > 0; left -= std::min<uint64_t>(left, 255))
    file.insert(file.end(), {0, uint8_t(std::min<uint64_t>(left, 255))});
  packed = gamedata::PackZeroRuns(tail);
  file.insert(file.end(), packed.begin(), packed.end());
  ASSERT_GT(file.size(), 16000000u);
  gamedata::Game g;
  g.Record(0, kSettingScreenWidth, "640").Record(1, kCodeEventData, "huge.evt");
  g.File("huge.evt", file);

  Outcome out = RunLimited(g);
  EXPECT_TRUE(out.exited);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.Count(kEventMessage), 1);
}

TEST(LoadBudget, AThirtyTwoKilobyteSixteenThousandSquarePngNamedEightTimes) {
  std::vector<uint8_t> png = BlankPng(16384, 16384);
  ASSERT_LT(png.size(), size_t(64) << 10);
  gamedata::Game g = GameWith(SpritesOfImages(8));
  g.File("big.png", png);
  for (int i = 0; i < 8; ++i) g.Record(1, kCodeImage, "big.png");

  // Beyond the picture limit: refused as a picture that cannot be read, and the game goes on.
  Outcome out = RunLimited(g, true);
  EXPECT_TRUE(out.exited);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.Count("BMPファイルを読み込めません。:big.png:code:0"), 8);
}

TEST(LoadBudget, PicturesWithinTheLimitButBeyondTheBudgetWarnAndTheGameGoesOn) {
  // 8192 x 4096 grey pictures: 128 MiB each as 32-bit surfaces, 32 MiB more while decoding.
  gamedata::Game g = GameWith(SpritesOfImages(9));
  g.File("wide.png", BlankPng(8192, 4096, 0, 8));
  for (int i = 0; i < 9; ++i) g.Record(1, kCodeImage, "wide.png");

  Outcome out = RunLimited(g, true);
  EXPECT_TRUE(out.exited);
  EXPECT_EQ(out.status, 0) << "4: the game stopped before its scene stood";
  int refused = out.Count("BMPファイルを読み込めません。:wide.png:code:8007000E");
  // The first ones load (at least two fit), the rest are refused before they allocate.
  EXPECT_GE(refused, 1);
  EXPECT_LE(refused, 7);
  EXPECT_EQ(out.messages.size(), size_t(refused));
}

// Files of many gigabytes that take a few kilobytes on disk, one per reader, each behind a
// head of its own format; the readers that stop the game, and those after which it goes on.
TEST(LoadBudget, ASparseFileGetsItsReadersOwnMessage) {
  const std::string text = "テキストファイルが開けませんでした。\nアプリケーションを終了します。";
  const std::string scene =
      "シーン:#1 のイベントファイルの呼び出しに失敗しました。\nアプリケーションを終了します。";
  const std::string include =
      "イベントデータファイルが開けませんでした。(インクルードイベント)\n"
      "アプリケーションを終了します。";
  const std::string picture = "BMPファイルを読み込めません。:big.png:code:8007000E";
  const std::string noResource = "WAVEリソースが見つかりません";
  const std::string noBuffer = "サウンドバッファが生成できません:code:8007000E";
  const std::vector<uint8_t> evt = {32, 0, 0, 0}, riff = {'R', 'I', 'F', 'F'};
  const std::vector<uint8_t> map = gamedata::MapFileBytes(MapRecord{});
  const uint64_t k64 = kSparseGigabytes64;
  constexpr int kNamedByAnObject = 0;
  struct Case {
    const char* what;
    int code;  // the record naming the file, in scene 1, or an include object naming it
    const char* file;
    uint64_t size;
    std::vector<uint8_t> head;
    std::vector<std::string> messages;
    bool goesOn;
  } cases[] = {
      {"event data", kCodeEventData, "scene1.evt", k64, evt, {kEventMessage, scene}, false},
      {"include data", kNamedByAnObject, "inc.evt", k64, evt, {include, scene}, false},
      // A map is read with the event data, and fails that step of the load too.
      {"map", kCodeMap, "m.map", k64, map, {kMapMessage, scene}, false},
      {"text", kCodeText, "t.txt", k64, {'o', 'n', 'e', '%', '%'}, {text}, false},
      {"picture", kCodeImage, "big.png", k64, BlankPng(4, 4), {picture}, true},
      // Larger than any RIFF file: no wave file, and no Ogg file or resource of that name.
      {"sound beyond any wave file", kCodeSound, "s.wav", k64, riff, {noResource}, false},
      {"sound beyond the budget", kCodeSound, "s.wav", uint64_t(3) << 30, riff, {noBuffer}, false},
  };
  for (const Case& c : cases) {
    gamedata::EventFile events = SpritesOfImages(1);
    if (c.code == kNamedByAnObject) {
      ObjectRecord& ref = events.Add();
      ref.SetKind(kKindInclude);
      ref.SetIncludeName(c.file);
    }
    gamedata::Game g = GameWith(events);
    if (c.code != kCodeEventData && c.code != kNamedByAnObject) g.Record(1, c.code, c.file);
    Harness h(g);
    ASSERT_TRUE(WriteSparseFile(h.folder() / c.file, c.size, c.head)) << c.what;
    Outcome out = RunLimited(h, c.goesOn);
    EXPECT_TRUE(out.exited) << c.what;
    EXPECT_EQ(out.status, 0) << c.what;
    EXPECT_EQ(out.messages, c.messages) << c.what;
  }
}

TEST(LoadBudget, ASparseSceneFileEndsTheProgramWithItsMessage) {
  Harness h(GameWith());
  std::vector<uint8_t> head = SerializeSceneFile({});
  ASSERT_TRUE(WriteSparseFile(h.folder() / "scene.scn", kSparseGigabytes64, head));
  EXPECT_FALSE(h.Start());
  ASSERT_EQ(h.dialog().boxes.size(), 1u);
  EXPECT_EQ(h.dialog().boxes[0].text,
            "シーンファイルが開けませんでした。\nアプリケーションを終了します。");
  EXPECT_TRUE(h.engine().scene.SceneTable.empty());
}

TEST(LoadBudget, TheSceneFileIsReadOnlyWithRoomForItAndItsTable) {
  gamedata::Game g = GameWith();
  for (int i = 0; i < 100; ++i) g.Record(1, 9999, "filler");
  Harness h(g);
  Engine& e = h.engine();
  const uint64_t size = std::filesystem::file_size(h.folder() / "scene.scn");
  e.budget.SetLimit(size + size / 2);
  ReadSceneFile(e, "scene.scn");
  EXPECT_EQ(e.shell.QuitFlag, 1);
  EXPECT_TRUE(e.scene.SceneTable.empty());
  e.shell.QuitFlag = 0;
  e.budget.SetLimit(3 * size);
  ReadSceneFile(e, "scene.scn");
  EXPECT_EQ(e.shell.QuitFlag, 0);
  EXPECT_EQ(e.scene.SceneTable.size(), 103u);
  EXPECT_EQ(e.budget.Held(), 0u);
}

// In process, with the budget lowered to reach it with small files.
struct LoadedScene {
  explicit LoadedScene(const gamedata::Game& g, uint64_t limit = kLoadBudgetBytes) : h(g) {
    Engine& e = h.engine();
    e.budget.SetLimit(limit);
    ReadSceneFile(e, "scene.scn");
    e.script.sScene = 1;
    for (int i = 0; i < 100 && result == 0; ++i) result = LoadSceneStep(e);
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& box : h.dialog().boxes) out.push_back(box.text);
    return out;
  }
  Harness h;
  int result = 0;
};

gamedata::Game SceneOfEverything() {
  gamedata::EventFile events;
  for (int i = 0; i < 10; ++i) events.Add();
  MapRecord map;
  map.Width = 100;
  map.Height = 40;
  map.Cells.assign(4000, 1);
  gamedata::Game g = GameWith(events);
  g.Record(1, kCodeMap, "m.map").Map("m.map", map);
  g.Record(1, kCodeText, "t.txt").Text("t.txt", "one%%two%%" + std::string(5000, 'x'));
  return g;
}

TEST(LoadBudget, TheSceneHoldsItsTablesUntilItIsFreed) {
  LoadedScene s(SceneOfEverything());
  ASSERT_EQ(s.result, 1);
  Engine& e = s.h.engine();
  // The object table with its scratch record, the cells, the text's entries (counted at the
  // text's length) and the empty particle pools.
  EXPECT_GE(e.budget.Held(), 11 * ObjectRecord::kSize + 4000 + 5010);
  EXPECT_LT(e.budget.Held(), 11 * ObjectRecord::kSize + 4000 + 5010 + 1024);
  FreeSceneData(e);
  EXPECT_EQ(e.budget.Held(), 0u);
}

TEST(LoadBudget, EachFileBeyondTheBudgetGetsItsOwnMessage) {
  const uint64_t table = 11 * ObjectRecord::kSize;
  const char* text = "テキストファイルが開けませんでした。\nアプリケーションを終了します。";
  struct Case {
    const char* name;
    uint64_t limit;
    std::vector<std::string> messages;
    int result;
  } cases[] = {
      // The event data is read before the map, the texts after both.
      {"EventsAndMap", 2000, {kEventMessage, kMapMessage}, -1},
      {"Map", table + 1000, {kMapMessage}, -1},
      // Room for the map file while it is read, not for the larger text file.
      {"Text", table + 4000 + 4032 + 200, {text}, 1},
  };
  for (const Case& c : cases) {
    LoadedScene s(SceneOfEverything(), c.limit);
    EXPECT_EQ(s.result, c.result) << c.name;
    EXPECT_EQ(s.Messages(), c.messages) << c.name;
    EXPECT_EQ(s.h.engine().shell.QuitFlag, 1) << c.name;
  }
}

TEST(LoadBudget, ParticlePoolsBeyondTheBudgetFailTheEventData) {
  gamedata::EventFile events;
  ObjectRecord& emitter = events.Add();
  emitter.SetKind(kKindEmitter);
  emitter.SetWordAt(0x008, 1 << 20);  // capacity
  emitter.SetWordAt(0x00C, 15);       // trail length: 168 MiB of pools in all
  LoadedScene s(GameWith(events), uint64_t(64) << 20);
  EXPECT_EQ(s.result, -1);
  EXPECT_EQ(s.Messages(), std::vector<std::string>{kEventMessage});
  EXPECT_EQ(s.h.engine().particles.Held.Bytes(), 0u);
}

TEST(LoadBudget, ASoundBeyondTheBudgetCannotMakeItsBuffer) {
  const std::filesystem::path wav = "/usr/share/sounds/alsa/Front_Right.wav";
  if (!std::filesystem::exists(wav)) GTEST_SKIP() << "alsa-utils is not installed";
  std::ifstream in(wav, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  gamedata::Game g = GameWith();
  g.File("s.wav", bytes);
  Harness h(g);
  ASSERT_TRUE(h.Start());
  Engine& e = h.engine();
  uint64_t before = e.budget.Held();
  int slot = moSound::LoadObject(e, "s.wav", 2);
  ASSERT_GE(slot, 0);
  // Two voices of the samples.
  EXPECT_GE(e.budget.Held() - before, 2 * (bytes.size() - 44));
  moSound::ReleaseObject(e, slot);
  EXPECT_EQ(e.budget.Held(), before);

  // Room for neither the file nor the voices: the buffer that cannot be made says why, as
  // when the device itself runs out of memory.
  struct Case {
    const char* what;
    uint64_t room;
  } cases[] = {{"the file", bytes.size() / 2}, {"the voices", bytes.size() * 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.budget.SetLimit(before + c.room);
    h.dialog().boxes.clear();
    EXPECT_EQ(moSound::LoadObject(e, "s.wav", 1), -1);
    ASSERT_EQ(h.dialog().boxes.size(), 1u);
    EXPECT_EQ(h.dialog().boxes[0].text, "サウンドバッファが生成できません:code:8007000E");
    EXPECT_EQ(e.budget.Held(), before);
  }
}

}  // namespace
