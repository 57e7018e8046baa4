#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "objects/draw_table.h"
#include "objects/object_tables.h"
#include "objects/update_objects.h"
#include "platform/null/null_platform.h"

namespace {

// What the routines installed by the tests saw, in call order: "k3" is the kind routine of
// object 3, "m3" its motion routine, "d3" its draw routine.
std::vector<std::string> g_calls;
Engine* g_engine = nullptr;
// Per call, the skip flag and dHalfAB the routine saw.
std::vector<int> g_skipSeen;

void Note(char what, int32_t index) {
  g_calls.push_back(what + std::to_string(index));
  g_skipSeen.push_back(g_engine->objects.FrameSkipFlag);
}
void KindProbe(Engine& e, int32_t index) {
  EXPECT_EQ(e.objects.CurrentObject, index);
  Note('k', index);
}
void MotionProbe(Engine&, int32_t index) { Note('m', index); }
void DrawProbe(Engine& e, int32_t index) {
  EXPECT_EQ(e.objects.CurrentObject, index);
  Note('d', index);
}
// A motion routine that moves its object by +2.5 in x.
void MoveRight(Engine& e, int32_t index) {
  ObjectRecord* o = e.objects.At(index);
  o->Set(field::cXnpos, o->Get(field::cXnpos) + 2.5f);
}

// An engine on the null platform with `n` objects (plus the scratch record), every one a
// dead sprite of motion type 0 and draw type 0, and recording routines in the tables.
struct Rig {
  platform::NullPlatform p{"."};
  Engine e{p};

  explicit Rig(int n) {
    g_calls.clear();
    g_skipSeen.clear();
    g_engine = &e;
    InitObjectKindTable(e);
    InitMotionTypeTable(e);
    InitDrawTable(e);
    e.objects.MotionRoutineTable[0] = &MotionProbe;
    e.objects.DrawTable[0] = &DrawProbe;
    e.objects.ObjectTable.assign(size_t(n) + 1, ObjectRecord{});
    e.objects.Counts.Total = n;
    e.objects.Counts.Direct = n;
    for (int i = 0; i <= n; ++i) Obj(i).SetKind(kKindSprite);
  }
  ObjectRecord& Obj(int i) { return e.objects.ObjectTable[size_t(i)]; }
  // A live sprite drawn by the update pass.
  ObjectRecord& Sprite(int i, int32_t state = kStateActive) {
    ObjectRecord& o = Obj(i);
    o.SetState(state);
    o.SetKind(kKindSprite);
    o.Set(field::dLayer, -1);
    return o;
  }
  platform::ManualClock& clock() { return p.manualClock(); }
};

}  // namespace

TEST(UpdatePasses, CameraRangeFirstThenEachDirectObjectWithItsDrawThenNothingElse) {
  Rig r(6);
  for (int i = 0; i < 6; ++i) r.Sprite(i);
  r.e.objects.KindRoutineTable[kKindCamera] = &KindProbe;
  r.Obj(4).SetKind(kKindCamera);
  r.Obj(5).SetKind(kKindCamera);
  r.e.objects.Counts.Direct = 3;
  r.e.objects.Counts.CameraFirst = 4;
  r.e.objects.Counts.CameraCount = 2;
  UpdateObjects(r.e);
  std::vector<std::string> want = {"k4", "k5", "m0", "d0", "m1", "d1", "m2", "d2"};
  EXPECT_EQ(g_calls, want);
}

TEST(UpdatePasses, StatesDecideWhoRunsAndWhoIsDrawn) {
  struct Case {
    int32_t state;
    int32_t layer;
    bool runs;
    bool drawn;
  } cases[] = {
      {kStateActive, -1, true, true},   {kStateStopped, -1, true, false},
      {299, -1, false, false},          {kStateKeptArray, -1, false, false},
      {kStateKilled, -1, false, false}, {kStateActive, 0, true, false},
      {kStateActive, 3, true, false},   {301, -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " layer " << c.layer);
    Rig r(1);
    r.Sprite(0, c.state).Set(field::dLayer, c.layer);
    UpdateObjects(r.e);
    std::vector<std::string> want;
    if (c.runs) want.push_back("m0");
    if (c.drawn) want.push_back("d0");
    EXPECT_EQ(g_calls, want);
  }
}

TEST(UpdatePasses, OnlySpritesAreDrawnDirectly) {
  Rig r(2);
  r.Sprite(0).SetKind(kKindEvent);
  r.Sprite(1).SetKind(kKindMapLayer);
  UpdateObjects(r.e);
  // The map layer moves through its own routine but is never drawn as a sprite.
  EXPECT_EQ(g_calls, std::vector<std::string>{"m1"});
}

TEST(UpdatePasses, DrawPositionIsLoweredWhenNegative) {
  struct Case {
    float x, y, wantX, wantY;
  } cases[] = {
      {-0.5f, 0.0f, -1.499f, 0.0f},
      {12.25f, -3.0f, 12.25f, -3.999f},
      {0.0f, 7.5f, 0.0f, 7.5f},
  };
  for (const Case& c : cases) {
    Rig r(1);
    ObjectRecord& o = r.Sprite(0);
    o.Set(field::cXnpos, c.x);
    o.Set(field::cYnpos, c.y);
    UpdateObjects(r.e);
    EXPECT_FLOAT_EQ(o.Get(field::dXdwpos), c.wantX) << c.x;
    EXPECT_FLOAT_EQ(o.Get(field::dYdwpos), c.wantY) << c.y;
  }
}

TEST(UpdatePasses, LastMovementAndPreviousPositionAreStoredForLiveObjectsExceptEmitters) {
  Rig r(4);
  r.e.objects.MotionRoutineTable[0] = &MoveRight;
  for (int i = 0; i < 4; ++i) {
    ObjectRecord& o = r.Sprite(i);
    o.Set(field::cXpos, 10.0f);
    o.Set(field::cXnpos, 10.0f);
    o.Set(field::cYnpos, 4.0f);
    o.Set(field::cZnpos, 9.0f);
  }
  r.Obj(1).SetKind(kKindEmitter);
  r.Obj(2).SetKind(kKindPausedEmitter);
  r.Obj(3).SetState(kStateKilled);
  UpdateObjects(r.e);

  ObjectRecord& moved = r.Obj(0);
  EXPECT_FLOAT_EQ(moved.Get(field::cXnpos), 12.5f);
  EXPECT_FLOAT_EQ(moved.Get(field::cXlsadd), 2.5f);
  EXPECT_FLOAT_EQ(moved.Get(field::cYlsadd), 4.0f);
  EXPECT_FLOAT_EQ(moved.Get(field::cXpos), 12.5f);
  EXPECT_FLOAT_EQ(moved.Get(field::cYpos), 4.0f);
  EXPECT_FLOAT_EQ(moved.Get(field::cZpos), 9.0f);
  for (int i : {1, 2, 3}) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(r.Obj(i).Get(field::cXpos), 10.0f);
    EXPECT_FLOAT_EQ(r.Obj(i).Get(field::cYpos), 0.0f);
    EXPECT_FLOAT_EQ(r.Obj(i).Get(field::cXlsadd), 0.0f);
  }
}

TEST(UpdatePasses, RangesFromTheFileAreKeptInsideTheTableAndTheScratchRecordNeverRuns) {
  struct Case {
    int32_t direct, first, count;
    std::vector<std::string> want;
  } cases[] = {
      {99, 0, 0, {"m0", "m1", "m2"}},  // past the end: the scratch record 3 is not run
      {-5, 0, 0, {}},
      {0, 2, 50, {"m2"}},
      {0, -4, 6, {"m0", "m1"}},
      {0, 1, -3, {}},
      {0, 0x7FFFFFF0, 0x7FFFFFF0, {}},  // no overflow in first + count
      {1, 2, 1, {"m2", "m0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direct << " " << c.first << " " << c.count);
    Rig r(3);
    for (int i = 0; i <= 3; ++i) r.Sprite(i, kStateStopped);
    r.e.objects.Counts.Direct = c.direct;
    r.e.objects.Counts.CameraFirst = c.first;
    r.e.objects.Counts.CameraCount = c.count;
    UpdateObjects(r.e);
    EXPECT_EQ(g_calls, c.want);
  }
}

TEST(UpdatePasses, NumbersOutsideTheTablesDoNothing) {
  Rig r(4);
  r.Sprite(0).SetKind(17);
  r.Sprite(1).SetKind(-1);
  r.Sprite(2).Set(field::MotionType, 12);
  r.Sprite(3).Set(field::dDrawFn, 49);
  r.Obj(3).Set(field::MotionType, -7);
  UpdateObjects(r.e);
  EXPECT_EQ(g_calls, std::vector<std::string>{"d2"});
}

TEST(UpdatePasses, AnEmptyTableRunsNothing) {
  Rig r(0);
  r.e.objects.ObjectTable.clear();
  r.e.objects.Counts.Direct = 5;
  r.e.objects.Counts.CameraCount = 5;
  UpdateObjects(r.e);
  EXPECT_TRUE(g_calls.empty());
}

// With frame skipping on and vertical sync on, a call 19 ms after the last one skips the
// frame: the direct range still runs and draws, the camera range sees the decision only on
// the next frame, and the half-frame flag stays as it was.
TEST(FrameSkip, ALateFrameIsSkippedBetweenTheFirstTwoPasses) {
  Rig r(2);
  r.e.objects.KindRoutineTable[kKindCamera] = &KindProbe;
  r.Sprite(0);
  r.Sprite(1).SetKind(kKindCamera);
  r.e.objects.Counts.Direct = 1;
  r.e.objects.Counts.CameraFirst = 1;
  r.e.objects.Counts.CameraCount = 1;
  r.e.script.sFrmSkp = 1;
  r.e.script.sRfMode = 1;
  r.clock().now = 1000;
  UpdateObjects(r.e);  // a long pause before the first call: skipped too

  r.clock().Advance(16);
  g_calls.clear();
  g_skipSeen.clear();
  UpdateObjects(r.e);
  EXPECT_EQ(r.e.objects.FrameSkipFlag, 0);
  int half = r.e.script.dHalfAB;

  r.clock().Advance(19);
  g_calls.clear();
  g_skipSeen.clear();
  UpdateObjects(r.e);
  EXPECT_EQ(r.e.objects.FrameSkipFlag, 1);
  EXPECT_EQ(r.e.script.dHalfAB, half);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"k1", "m0", "d0"}));
  EXPECT_EQ(g_skipSeen, (std::vector<int>{0, 1, 1}));

  r.clock().Advance(18);
  g_calls.clear();
  g_skipSeen.clear();
  UpdateObjects(r.e);
  EXPECT_EQ(r.e.objects.FrameSkipFlag, 0);
  EXPECT_EQ(r.e.script.dHalfAB, half ? 0 : 1);
  EXPECT_EQ(g_skipSeen, (std::vector<int>{1, 0, 0}));  // the camera saw last frame's skip
}

TEST(FrameSkip, LimitsDependOnVerticalSyncAndSkippingMustBeOn) {
  struct Case {
    int32_t frameSkip, vsync;
    uint32_t gap;
    int32_t skipped;
  } cases[] = {
      {1, 1, 18, 0},  {1, 1, 19, 1},  {1, 0, 32, 0}, {1, 0, 33, 1},
      {0, 1, 500, 0}, {0, 0, 500, 0}, {7, 1, 19, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "skip " << c.frameSkip << " vsync " << c.vsync << " gap " << c.gap);
    Rig r(0);
    r.e.script.sFrmSkp = c.frameSkip;
    r.e.script.sRfMode = c.vsync;
    r.clock().now = 0xFFFFFFF8u;  // the millisecond counter wraps in between
    UpdateObjects(r.e);
    int half = r.e.script.dHalfAB;
    r.clock().Advance(c.gap);
    UpdateObjects(r.e);
    EXPECT_EQ(r.e.objects.FrameSkipFlag, c.skipped);
    EXPECT_EQ(r.e.script.dHalfAB, c.skipped ? half : (half ? 0 : 1));
  }
}

TEST(FrameSkip, HalfFrameFlagTogglesEveryFrameWithoutSkipping) {
  Rig r(0);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    UpdateObjects(r.e);
    seen.push_back(r.e.script.dHalfAB);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 0}));
}

// A sprite's kind routine is its motion type's routine from the filled motion table.
TEST(UpdatePasses, SpritesMoveByTheirMotionType) {
  Rig r(1);
  InitMotionTypeTable(r.e);
  ObjectRecord& o = r.Sprite(0);
  o.Set(field::MotionType, 2);  // following the mouse
  o.Set(field::cScrCnt, 5);
  r.e.shell.MouseX = 120;
  r.e.shell.MouseY = 45;
  UpdateObjects(r.e);
  EXPECT_FLOAT_EQ(o.Get(field::cXnpos), 120.0f);
  EXPECT_FLOAT_EQ(o.Get(field::cYpos), 45.0f);  // stored as the previous position too
  EXPECT_EQ(g_calls, std::vector<std::string>{"d0"});
}
