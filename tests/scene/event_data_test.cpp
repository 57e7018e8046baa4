/*
 * Exercises the event data reader and the include step against small files built in memory. A case
 * puts an event file into a test game, starts a harness on it and calls LoadEventData, which fills
 * the object table and its counts or raises the quit flag with one message box. The include cases
 * then call ReadIncludeEvents, which works on the table that LoadEventData has just filled, so the
 * order matters. The b0 values show which file and index a record came from: 100 and up for the
 * sprites, 200 and up for the included event objects.
 */
#include "scene/event_data.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "gamedata/files.h"
#include "harness/harness.h"

namespace {

constexpr const char* kEventMessage =
    "イベントデータファイルが開けませんでした。\nアプリケーションを終了します。";
// Differs from the message above only in the added middle part, so a case can tell a failed
// include from a failed main file.
constexpr const char* kIncludeMessage =
    "イベントデータファイルが開けませんでした。(インクルードイベント)\n"
    "アプリケーションを終了します。";

// `n` sprites whose b0 is 100 + their index.
gamedata::EventFile Sprites(int n) {
  gamedata::EventFile f;
  for (int k = 0; k < n; ++k) {
    ObjectRecord& r = f.Add();
    r.SetKind(kKindSprite);
    r.SetState(kStateActive);
    r.Set(field::b(0), 100 + k);
  }
  // Marks all n records as direct. A case that needs other counts overwrites them afterwards.
  f.counts.Direct = n;
  return f;
}

std::vector<std::string> Texts(Harness& h) {
  std::vector<std::string> t;
  for (auto& b : h.dialog().boxes) t.push_back(b.text);
  return t;
}

}  // namespace

TEST(EventData, ReadsCountsRecordsAndScreenSettings) {
  gamedata::EventFile f = Sprites(3);
  // The stored total is 0 but 3 comes back, because the file builder writes the real record count
  // unless keepTotal is set. 11 and 12 exceed the three objects and still come back unchanged, so
  // these two fields are not limited to the table. The camera range 1 + 2 just fits.
  f.counts = {0, 2, 11, 12, 1, 2};
  f.screen = {8, 16, 320, 240, 2, 10, 20, 30};
  f.objects[1].Set(field::cXpos, 12.5f);
  f.objects[2].SetLabel("score");
  gamedata::Game g;
  g.EventData("scene1.evt", f);
  Harness h(g);
  Engine& e = h.engine();
  LoadEventData(e, "SCENE1.EVT");  // any letter case
  EXPECT_EQ(e.shell.QuitFlag, 0);
  EXPECT_TRUE(h.dialog().boxes.empty());
  // Three records plus one scratch record at the end. Count() leaves the scratch record out, so
  // loops over objects must use Count() and not the table size.
  ASSERT_EQ(e.objects.ObjectTable.size(), 4u);
  EXPECT_EQ(e.objects.Count(), 3);
  EXPECT_EQ(e.objects.Counts, (ObjectCounts{3, 2, 11, 12, 1, 2}));
  EXPECT_EQ(e.objects.Screen, f.screen);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(e.objects.ObjectTable[k].bytes, f.objects[k].bytes);
  EXPECT_EQ(e.objects.ObjectTable[3].bytes, ObjectRecord{}.bytes);  // scratch: all zero
}

// A valid file without objects still yields one record, whereas a refused file leaves the table
// with none.
TEST(EventData, NoObjectsGivesTheScratchRecordOnly) {
  gamedata::EventFile f;
  gamedata::Game g;
  g.EventData("empty.evt", f);
  Harness h(g);
  LoadEventData(h.engine(), "empty.evt");
  EXPECT_EQ(h.engine().shell.QuitFlag, 0);
  EXPECT_EQ(h.engine().objects.ObjectTable.size(), 1u);
  EXPECT_EQ(h.engine().objects.Count(), 0);
}

// Direct is held to 0..Total, the first camera index likewise, and the camera count to what is
// left after that index. With four objects, a stored Direct of 9 becomes 4, and a camera range of
// 1 + 9 becomes 1 + 3. A first index of 7 becomes 4 and leaves a count of 0. The largest int as a
// count would overflow if the first index were added to it, yet it must come back as 3.
TEST(EventData, RangesAreLimitedToTheTable) {
  struct Case {
    ObjectCounts stored, read;
  } cases[] = {
      {{4, 4, 0, 0, 0, 4}, {4, 4, 0, 0, 0, 4}},   {{4, 9, 0, 0, 1, 9}, {4, 4, 0, 0, 1, 3}},
      {{4, -1, 0, 0, -5, 2}, {4, 0, 0, 0, 0, 2}}, {{4, 2, 0, 0, 7, 1}, {4, 2, 0, 0, 4, 0}},
      {{4, 2, 0, 0, 2, -3}, {4, 2, 0, 0, 2, 0}},  {{4, 2, 0, 0, 1, 2147483647}, {4, 2, 0, 0, 1, 3}},
  };
  for (const Case& c : cases) {
    gamedata::EventFile f = Sprites(4);
    f.counts = c.stored;
    gamedata::Game g;
    g.EventData("e.evt", f);
    Harness h(g);
    LoadEventData(h.engine(), "e.evt");
    EXPECT_EQ(h.engine().objects.Counts, c.read)
        << "direct " << c.stored.Direct << " camera " << c.stored.CameraFirst << "+"
        << c.stored.CameraCount;
  }
}

TEST(EventData, DamagedFilesAreRefusedWithTheReadersMessage) {
  std::vector<uint8_t> good = Sprites(2).Bytes();
  // Overwrites only the leading four-byte size, so the packed data behind it stays intact and the
  // size alone is at fault.
  auto withSize = [&](int32_t size) {
    std::vector<uint8_t> b = good;
    StoreI32(b.data(), size);
    return b;
  };
  gamedata::EventFile wrongTotal = Sprites(2);
  wrongTotal.counts.Total = 3;
  // Without this the builder would write 2, the true record count, and the file would be valid.
  wrongTotal.keepTotal = true;
  gamedata::EventFile negativeTotal = Sprites(1);
  negativeTotal.counts.Total = -1;
  negativeTotal.keepTotal = true;
  std::vector<uint8_t> extra = good;
  extra.push_back(5);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"only part of the size", {1, 0}},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"a byte too many", extra},
      {"a negative size", withSize(-44)},
      {"a huge size", withSize(0x7FFFFFF0)},
      {"a size of no whole record", withSize(int32_t(EventImageSize(2)) - 1)},
      {"a size of another record count", withSize(int32_t(EventImageSize(1)))},
      {"a total that disagrees with the size", wrongTotal.Bytes()},
      {"a negative total", negativeTotal.Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gamedata::Game g;
    g.File("bad.evt", c.bytes);
    Harness h(g);
    LoadEventData(h.engine(), "bad.evt");
    EXPECT_EQ(h.engine().shell.QuitFlag, 1);
    EXPECT_EQ(Texts(h), std::vector<std::string>{kEventMessage});
    // Not even the scratch record exists after a refusal, so code that runs afterwards must not
    // index the table.
    EXPECT_TRUE(h.engine().objects.ObjectTable.empty());
  }
}

TEST(EventData, MissingOrOutsideTheGameFolderIsTheSameFailure) {
  for (const char* name : {"missing.evt", "../outside.evt", "/etc/passwd", ""}) {
    Harness h;
    LoadEventData(h.engine(), name);
    EXPECT_EQ(h.engine().shell.QuitFlag, 1) << name;
    EXPECT_EQ(Texts(h), std::vector<std::string>{kEventMessage}) << name;
  }
}

namespace {

// A table of six sprites; object `at` includes `count` records from `first` of "inc.evt",
// which holds `m` event objects whose b0 is 200 + their index.
struct IncludeGame {
  gamedata::Game game;
  IncludeGame(int at, int first, int count, int m) {
    gamedata::EventFile table = Sprites(6);
    ObjectRecord& ref = table.objects[size_t(at)];
    // Only the kind and the include fields change. The record's b0 stays 100 + at, so a refused
    // include shows up as the plain run 100 to 105.
    ref.SetKind(kKindInclude);
    ref.Set(field::IncludeFirst, first);
    ref.Set(field::IncludeCount, count);
    // The record uses a backslash while the game stores the file under a forward slash, so the
    // lookup has to treat the two alike.
    ref.SetIncludeName("inc\\inc.evt");
    gamedata::EventFile inc;
    for (int k = 0; k < m; ++k) {
      ObjectRecord& r = inc.Add();
      r.SetKind(kKindEvent);
      r.Set(field::b(0), 200 + k);
    }
    game.EventData("main.evt", table).EventData("inc/inc.evt", inc);
  }
};

std::vector<int32_t> B0s(const Engine& e) {
  std::vector<int32_t> v;
  for (int k = 0; k < e.objects.Count(); ++k)
    v.push_back(e.objects.ObjectTable[k].Get(field::b(0)));
  return v;
}

}  // namespace

// The copy starts at the include object's own index and overwrites that object too: at 1 with two
// records, 200 and 201 land on indices 1 and 2. Both ends are checked before anything is copied.
// The source range must lie within the m records and the target within the six objects, so 4 + 2 =
// 6 passes and 5 + 2 = 7 fails. The cases with the largest int would overflow a plain sum of first
// and count.
TEST(IncludeEvents, CopyTheirRangeOverTheTable) {
  struct Case {
    int at, first, count, m;
    bool ok;
    std::vector<int32_t> b0;
  } cases[] = {
      {1, 0, 2, 4, true, {100, 200, 201, 103, 104, 105}},   // covers its own index
      {2, 2, 2, 4, true, {100, 101, 202, 203, 104, 105}},   // first + count == M
      {2, 3, 2, 4, false, {100, 101, 102, 103, 104, 105}},  // first + count == M + 1
      {4, 0, 2, 4, true, {100, 101, 102, 103, 200, 201}},   // up to the last object
      {5, 0, 2, 4, false, {100, 101, 102, 103, 104, 105}},  // past the table
      {1, -1, 2, 4, false, {100, 101, 102, 103, 104, 105}},
      {1, 0, 0, 4, true, {100, 101, 102, 103, 104, 105}},
      {1, 2147483647, 1, 4, false, {100, 101, 102, 103, 104, 105}},
      {1, 0, 2147483647, 4, false, {100, 101, 102, 103, 104, 105}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "at " << c.at << " first " << c.first << " count " << c.count);
    Harness h(IncludeGame(c.at, c.first, c.count, c.m).game);
    Engine& e = h.engine();
    LoadEventData(e, "main.evt");
    ReadIncludeEvents(e);
    EXPECT_EQ(B0s(e), c.b0);
    if (c.ok) {
      EXPECT_EQ(e.shell.QuitFlag, 0);
      EXPECT_TRUE(Texts(h).empty());
    } else {
      EXPECT_EQ(e.shell.QuitFlag, 1);
      // A bad range first shows the file name as the record spells it, then the message. A file
      // that is missing or damaged gives the message alone, as the later tests expect.
      EXPECT_EQ(Texts(h), (std::vector<std::string>{"inc\\inc.evt", kIncludeMessage}));
    }
  }
}

TEST(IncludeEvents, IncludedIncludesAreFollowedAndFailuresStopTheRest) {
  gamedata::EventFile table = Sprites(6);
  auto makeRef = [](ObjectRecord& r, int first, int count, const char* name) {
    r.SetKind(kKindInclude);
    r.Set(field::IncludeFirst, first);
    r.Set(field::IncludeCount, count);
    r.SetIncludeName(name);
  };
  // Copies three records over indices 0 to 2. The last of them is itself an include, and since the
  // walk has yet to reach index 2, it is followed to b.evt, whose b0 of 999 ends up there.
  makeRef(table.objects[0], 0, 3, "a.evt");
  makeRef(table.objects[5], 0, 1, "missing.evt");  // never reached
  gamedata::EventFile a = Sprites(3);
  makeRef(a.objects[2], 0, 1, "b.evt");  // lands at index 2, a later index
  gamedata::EventFile b = Sprites(1);
  b.objects[0].Set(field::b(0), 999);
  gamedata::Game g;
  g.EventData("main.evt", table).EventData("a.evt", a).EventData("b.evt", b);
  {
    Harness h(g);
    LoadEventData(h.engine(), "main.evt");
    // Takes the missing file out of this run. That works because LoadEventData leaves include
    // records in place and only ReadIncludeEvents resolves them.
    h.engine().objects.ObjectTable[5].SetKind(kKindSprite);
    ReadIncludeEvents(h.engine());
    EXPECT_EQ(h.engine().shell.QuitFlag, 0);
    EXPECT_EQ(B0s(h.engine()), (std::vector<int32_t>{100, 101, 999, 103, 104, 105}));
  }
  {
    Harness h(g);
    LoadEventData(h.engine(), "main.evt");
    // Index 3 now fails and index 4 names a file that exists, so an untouched index 4 can only
    // mean that the walk stopped.
    makeRef(h.engine().objects.ObjectTable[3], 0, 1, "missing.evt");
    makeRef(h.engine().objects.ObjectTable[4], 0, 1, "b.evt");
    ReadIncludeEvents(h.engine());
    EXPECT_EQ(h.engine().shell.QuitFlag, 1);
    EXPECT_EQ(Texts(h), std::vector<std::string>{kIncludeMessage});
    // The includes before the missing file ran, the one after it did not.
    EXPECT_EQ(B0s(h.engine())[2], 999);
    // Had the walk gone on, the sprite from b.evt would have replaced this record and its kind.
    EXPECT_EQ(h.engine().objects.ObjectTable[4].Kind(), kKindInclude);
  }
}

TEST(IncludeEvents, ADamagedIncludeFileIsRefused) {
  // The range 0 + 1 is valid for two records, so the cut below is the only reason left for a
  // refusal.
  gamedata::Game g = IncludeGame(1, 0, 1, 2).game;
  std::vector<uint8_t> bytes = g.files["inc/inc.evt"];
  bytes.resize(bytes.size() - 1);
  g.File("inc/inc.evt", bytes);
  Harness h(g);
  LoadEventData(h.engine(), "main.evt");
  ReadIncludeEvents(h.engine());
  EXPECT_EQ(h.engine().shell.QuitFlag, 1);
  EXPECT_EQ(Texts(h), std::vector<std::string>{kIncludeMessage});
}
