/*
 * Runs camera objects and records what each draw routine sees when a camera calls it. A camera
 * takes the active sprites of its layer, puts their screen position and zoom into the record, and
 * draws them in index order, by depth or by bottom edge. The rig replaces two draw routines with a
 * probe that appends to a global list, which the tests read after running one camera or the whole
 * update. Positions, zoom and clip have to be captured inside the call, since the camera puts zoom
 * and clip back afterwards.
 */
#include "objects/cameras.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine.h"
#include "objects/draw_table.h"
#include "objects/object_tables.h"
#include "objects/update_objects.h"
#include "platform/null/null_platform.h"

namespace {

// What one draw routine call saw.
struct Drawn {
  int32_t index;
  float x, y, zoom;
  platform::Rect clip;
};
// Global because the draw table holds plain functions, which cannot carry a pointer to the test.
// Each Rig empties it, so building a second one discards the calls of the first.
std::vector<Drawn> g_drawn;

void DrawProbe(Engine& e, int32_t index) {
  const ObjectRecord* o = e.objects.At(index);
  g_drawn.push_back({index, o->Get(field::dXdwpos), o->Get(field::dYdwpos), o->Get(field::dZoom),
                     e.draw.ClipRect});
}

// An engine on the null platform with a 640 x 480 screen and `n` objects in the camera
// range, every one a dead sprite; draw types 0 (keyed) and 35 (a zoomed 3D type) record
// their calls. The camera is object `n` - 1 unless a test says otherwise.
struct Rig {
  // Declared before the engine, which takes it by reference in its constructor; members are
  // initialised in declaration order.
  platform::NullPlatform p{"."};
  Engine e{p};

  explicit Rig(int n) {
    g_drawn.clear();
    InitObjectKindTable(e);
    InitMotionTypeTable(e);
    InitDrawTable(e);
    // The probes go in after InitDrawTable, which would otherwise overwrite them.
    e.objects.DrawTable[0] = &DrawProbe;
    e.objects.DrawTable[35] = &DrawProbe;
    // One record more than the number of objects, so the loop below may run up to and including n.
    e.objects.ObjectTable.assign(size_t(n) + 1, ObjectRecord{});
    e.objects.Counts.Total = n;
    e.objects.Counts.Direct = 0;
    e.objects.Counts.CameraFirst = 0;
    e.objects.Counts.CameraCount = n;
    e.objects.Screen = ScreenSettings{0, 0, 640, 480};
    e.draw.BackSurfaceWidth = 640;
    e.draw.BackSurfaceHeight = 480;
    e.draw.ClipRect = {0, 0, 640, 480};
    for (int i = 0; i <= n; ++i) {
      Obj(i).SetKind(kKindSprite);
      Obj(i).Set(field::MotionType, 11);  // standing still
    }
  }
  ObjectRecord& Obj(int i) { return e.objects.ObjectTable[size_t(i)]; }
  // Brings a dead object to life with zoom 100, which is full size, so that a camera at zoom 100
  // only offsets it.
  ObjectRecord& Sprite(int i, float x, float y = 0, int32_t layer = 0) {
    ObjectRecord& o = Obj(i);
    o.SetState(kStateActive);
    o.Set(field::dLayer, layer);
    o.Set(field::cXnpos, x);
    o.Set(field::cYnpos, y);
    o.Set(field::dZoom, 100.0f);
    return o;
  }
  ObjectRecord& Camera(int i, int32_t kind, float x = 0, float y = 0, int32_t layer = 0) {
    ObjectRecord& c = Obj(i);
    c.SetKind(kind);
    c.SetState(kStateActive);
    c.Set(field::dLayer, layer);
    c.Set(field::cXnpos, x);
    c.Set(field::cYnpos, y);
    c.Set(field::dZoom, 100.0f);
    return c;
  }
  // Calls the camera through the routine of its kind, without motion or any other object having
  // its turn.
  void Run(int camera) { Dispatch(e.objects.KindRoutineTable, Obj(camera).Kind(), e, camera); }
  std::vector<int32_t> Order() {
    std::vector<int32_t> v;
    for (const Drawn& d : g_drawn) v.push_back(d.index);
    return v;
  }
};

std::string Text(const platform::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

}  // namespace

// The drawn position is the sprite minus the floored camera, lowered by 0.999 when negative so
// that later truncation rounds down. Camera -10.5 floors to -11 and gives 11. Sprite 3.25 with
// camera 5 gives -1.75, stored as -2.749, which truncates to -2. A camera at 3e9 does not fit an
// int32_t and is held at INT32_MAX.
TEST(Camera, TheScrollPositionIsFlooredBeforeItIsTakenFromTheSprite) {
  struct Case {
    float camera, sprite, want;
  } cases[] = {
      {-10.5f, 0, 11},
      {5, 3.25f, float(-1.75 - 0.999)},
      {0, 0, 0},
      {2.75f, 10, 8},
      {-10, 0, 10},
      {0, -0.5f, float(-0.5 - 0.999)},
      {3e9f, 0, float(-double(INT32_MAX) - 0.999)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.camera << " sprite " << c.sprite);
    Rig r(2);
    r.Sprite(0, c.sprite, c.sprite);
    r.Camera(1, kKindCamera, c.camera, c.camera);
    r.Run(1);
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_FLOAT_EQ(g_drawn[0].x, c.want);
    EXPECT_FLOAT_EQ(g_drawn[0].y, c.want);
  }
}

TEST(Camera, DrawsOnlyTheActiveSpritesOfItsLayerInTheCameraRange) {
  Rig r(8);
  r.Sprite(0, 0);
  r.Sprite(1, 0, 0, 1);                    // another layer
  r.Sprite(2, 0).SetState(kStateStopped);  // not active
  r.Sprite(3, 0).SetKind(kKindEvent);      // not a sprite
  r.Sprite(4, 0, 0, -1);                   // drawn by nobody
  r.Sprite(5, 0);
  r.Sprite(7, 0);  // past the camera range
  // The range is now objects 0 to 6. Object 7 meets every other condition, so only the range keeps
  // it out.
  r.e.objects.Counts.CameraCount = 7;
  r.Camera(6, kKindCamera);
  r.Run(6);
  EXPECT_EQ(r.Order(), (std::vector<int32_t>{0, 5}));
}

// The sorted cameras chain the sprites through SortNext, where 0 means no link, so object 0 has no
// place in the chain. Equal keys keep index order: for depths 5, 1, 3, 1 the result is 1, 3, 2.
// The bottom edge is the truncated y plus cHitY2; without truncation 100.9 + 10 would put sprite 1
// behind sprite 2.
TEST(Camera, SortedCamerasOrderByDepthOrBottomEdgeStablyAndNeverDrawObjectZero) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int32_t kind;
    std::vector<float> depth, y;
    std::vector<int32_t> bottom;
    std::vector<int32_t> order;
  } cases[] = {
      {"in index order", kKindCamera, {5, 1, 3, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 2, 3}},
      {"by depth, equal depths in index order",
       kKindCameraByDepth,
       {5, 1, 3, 1},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {1, 3, 2}},
      {"by depth, negative first", kKindCameraByDepth, {0, 2, -1, 2}, {}, {}, {2, 1, 3}},
      // A sprite goes in front of the first one whose depth is greater: nothing is greater
      // than NaN, nor is NaN greater than anything, so 1 stays first and 3 goes before 2.
      {"by depth, a NaN depth", kKindCameraByDepth, {0, kNaN, 1, 0}, {}, {}, {1, 3, 2}},
      {"by depth, NaN depths last", kKindCameraByDepth, {0, 2, kNaN, 1}, {}, {}, {3, 1, 2}},
      // 100.9 truncates to 100: 100 + 10 = 110 = 105 + 5.
      {"by bottom edge",
       kKindCameraByBottom,
       {0, 0, 0, 0},
       {0, 100.9f, 105, 50},
       {0, 10, 5, 100},
       {1, 2, 3}},
      {"by bottom edge, the hit box counts",
       kKindCameraByBottom,
       {},
       {0, 0, 0, 0},
       {0, 30, 20, 10},
       {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(5);
    for (int i = 0; i < 4; ++i) {
      // Lists shorter than four leave the remaining sprites at the default, so a case names only
      // the values that matter to it.
      ObjectRecord& o = r.Sprite(i, 0, i < int(c.y.size()) ? c.y[size_t(i)] : 0);
      if (i < int(c.depth.size())) o.Set(field::cZnpos, c.depth[size_t(i)]);
      if (i < int(c.bottom.size())) o.Set(field::cHitY2, c.bottom[size_t(i)]);
    }
    r.Camera(4, c.kind);
    r.Run(4);
    EXPECT_EQ(r.Order(), c.order);
    // The links are cleared after drawing, so the next sorted camera starts from unlinked records.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.Obj(i).Get(field::SortNext), 0) << "object " << i;
  }
}

// The links have to be written anew for each sprite that is inserted. Following the preset ones
// would circle on object 1 for ever or index outside the table. Depths 3, 2, 1 for objects 1 to 3
// give the order 3, 2, 1.
TEST(Camera, ALinkLeftInARecordFromAFileCannotBreakTheSortedList) {
  Rig r(5);
  for (int i = 1; i < 4; ++i) r.Sprite(i, 0).Set(field::cZnpos, float(4 - i));
  r.Obj(1).Set(field::SortNext, 1);  // a loop
  r.Obj(2).Set(field::SortNext, 99);
  r.Obj(3).Set(field::SortNext, -7);
  r.Camera(4, kKindCameraByDepth);
  r.Run(4);
  EXPECT_EQ(r.Order(), (std::vector<int32_t>{3, 2, 1}));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(r.Obj(i).Get(field::SortNext), 0);
}

TEST(Camera, ZoomScalesThe3DTypesAboutTheCentreAndLeavesTheOthers) {
  Rig r(3);
  ObjectRecord& cam = r.Camera(2, kKindCamera, 100, 50);
  cam.Set(field::dZoom, 200.0f);
  cam.Set(field::CentOffX, 320);
  cam.Set(field::CentOffY, 240);
  // Ten pixels right of the world point shown at the centre offset.
  r.Sprite(0, 100 + 320 + 10, 50 + 240).Set(field::dDrawFn, 35);
  r.Sprite(1, 100 + 320 + 10, 50 + 240).Set(field::dDrawFn, 0);
  r.Run(2);
  ASSERT_EQ(g_drawn.size(), 2u);
  // The offset position is 430 - 100 = 330, 10 right of the centre at 320; at zoom 200 that
  // distance doubles to 20. Vertically the sprite is on the centre and stays there.
  EXPECT_FLOAT_EQ(g_drawn[0].x, 320 + 20);
  EXPECT_FLOAT_EQ(g_drawn[0].y, 240);
  EXPECT_FLOAT_EQ(g_drawn[0].zoom, 200);
  EXPECT_FLOAT_EQ(r.Obj(0).Get(field::dZoom), 100);  // given back after the draw
  EXPECT_FLOAT_EQ(g_drawn[1].x, 330);                // just offset
  EXPECT_FLOAT_EQ(g_drawn[1].zoom, 100);
}

// With the camera at 0, the position is (x + centre) * zoom - centre: (10 + 8) * 2 - 8 = 28. The
// drawn zoom is the product of both zooms, 200% of 50 being 100.
TEST(Camera, TheZoomedPositionFollowsTheSpritesOwnCentreAndZoom) {
  struct Case {
    const char* what;
    float cameraZoom, spriteZoom;
    int32_t fall, spriteCentre, magLinear;
    float x, want, wantZoom;
  } cases[] = {
      {"full size, point filter: lowered", 100, 100, 0, 0, 0, -3.5f, float(-3.5 - 0.999), 100},
      {"full size, linear filter: as it is", 100, 100, 0, 0, 1, -3.5f, -3.5f, 100},
      {"half size about the centre", 50, 100, 0, 0, 0, 40, 20, 50},
      {"the sprite's centre offset", 200, 100, 0, 8, 0, 10, 2 * 18 - 8, 200},
      {"the sprite's own zoom moves it too", 200, 50, 1, 0, 0, 10, 10, 100},
      {"without dFallSp it does not", 200, 50, 0, 0, 0, 10, 20, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(2);
    ObjectRecord& cam = r.Camera(1, kKindCamera);
    cam.Set(field::dZoom, c.cameraZoom);
    // On a camera this field decides whether the sprite's own zoom also scales its position: 10 *
    // 2 * 0.5 = 10 with it, 10 * 2 = 20 without. The next field selects linear magnification,
    // under which a full-size sprite keeps its fractional position.
    cam.Set(field::dFallSp, c.fall);
    cam.Set(field::dTilYSp, c.magLinear);
    ObjectRecord& s = r.Sprite(0, c.x);
    s.Set(field::dDrawFn, 35);
    s.Set(field::dZoom, c.spriteZoom);
    s.Set(field::CentOffX, c.spriteCentre);
    r.Run(1);
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_FLOAT_EQ(g_drawn[0].x, c.want);
    EXPECT_FLOAT_EQ(g_drawn[0].zoom, c.wantZoom);
    EXPECT_FLOAT_EQ(r.Obj(0).Get(field::dZoom), c.spriteZoom);
  }
}

// A non-zero dDwType makes the camera's draw rectangle the clip. With 0 the clip that was already
// set stays during the draw. In both cases the whole screen is the clip afterwards, not the one
// found on entry.
TEST(Camera, ItsRectangleClipsWhileItDrawsAndTheScreenClipComesBack) {
  for (int32_t dwType : {0, 1}) {
    SCOPED_TRACE(dwType);
    Rig r(3);
    r.Sprite(1, 0);
    ObjectRecord& cam = r.Camera(2, kKindCameraByBottom);
    cam.Set(field::dDwType, dwType);
    cam.Set(field::dDrawX1, 10);
    cam.Set(field::dDrawY1, 20);
    cam.Set(field::dDrawX2, 300);
    cam.Set(field::dDrawY2, 200);
    // An unlikely rectangle, so that the clip seen by the probe shows where it came from.
    r.e.draw.ClipRect = {1, 2, 3, 4};
    r.Run(2);
    ASSERT_EQ(g_drawn.size(), 1u);
    EXPECT_EQ(Text(g_drawn[0].clip), dwType ? "10,20,300,200" : "1,2,3,4");
    EXPECT_EQ(Text(r.e.draw.ClipRect), "0,0,640,480");
  }
}

// The camera has to give up before it touches the clip; resetting it to the screen here would undo
// a clip set by something else.
TEST(Camera, AnInactiveCameraOrASkippedFrameDrawsNothingAndLeavesTheClip) {
  for (int k = 0; k < 2; ++k) {
    Rig r(2);
    r.Sprite(0, 0);
    ObjectRecord& cam = r.Camera(1, kKindCameraByDepth);
    cam.Set(field::dDwType, 1);
    if (k == 0) cam.SetState(kStateStopped);
    if (k == 1) r.e.objects.FrameSkipFlag = 1;
    r.e.draw.ClipRect = {1, 2, 3, 4};
    r.Run(1);
    EXPECT_TRUE(g_drawn.empty());
    EXPECT_EQ(Text(r.e.draw.ClipRect), "1,2,3,4");
  }
}

// In the first pass a camera draws the sprites before it where they are this frame and the
// sprites after it where they were; in the second pass all of them have moved.
TEST(Camera, ItDrawsWhenItsTurnComesInTheUpdatePasses) {
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "camera in the direct range" : "camera in the camera range");
    Rig r(3);
    // Motion type 0 becomes one pixel to the right per update. The rig gave every object type 11,
    // so only the sprites set to 0 below move.
    r.e.objects.MotionRoutineTable[0] = [](Engine& e, int32_t i) {
      ObjectRecord* o = e.objects.At(i);
      o->Set(field::cXnpos, o->Get(field::cXnpos) + 1);
    };
    if (direct) {
      // Camera 0 runs in the second pass, after sprites 1 and 2 of the camera range.
      r.Camera(0, kKindCamera);
      // One direct object, followed by a camera range of two that starts at object 1.
      r.e.objects.Counts = ObjectCounts{3, 1, 0, 0, 1, 2};
      r.Sprite(1, 10).Set(field::MotionType, 0);
      r.Sprite(2, 10).Set(field::MotionType, 0);
    } else {
      // Camera 1 runs in the first pass, between sprites 0 and 2.
      r.Camera(1, kKindCamera);
      // No direct objects; the camera range is all three, the camera included.
      r.e.objects.Counts = ObjectCounts{3, 0, 0, 0, 0, 3};
      r.Sprite(0, 10).Set(field::MotionType, 0);
      r.Sprite(2, 10).Set(field::MotionType, 0);
    }
    UpdateObjects(r.e);
    ASSERT_EQ(g_drawn.size(), 2u);
    EXPECT_FLOAT_EQ(g_drawn.front().x, 11);
    // Sprites start at 10, so 11 has moved and 10 has not. Sprite 2 comes after the camera in the
    // first pass and is still drawn at 10.
    EXPECT_FLOAT_EQ(g_drawn.back().x, direct ? 11 : 10);
  }
}
