/*
 * Draws tiled map layers on a tiny screen and compares the pixels with pictures written as text.
 * The rig sets up an engine with one map and one layer object; a test then changes the record, the
 * map or the engine and runs the layer routine, which takes its map number, tile type, rectangle
 * and scroll from the record. Other tests check plain arithmetic without a picture: the window
 * that turns a scroll into a first cell and an offset, and the quads of the 3D path. The table of
 * draw functions is filled from the 3D flag, so the flag must be set before the fill.
 */
#include "objects/map_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "draw_types_fixture.h"
#include "objects/object_tables.h"
#include "objects/tile_draw_types.h"
#include "objects/tile_map_3d.h"

namespace {

// A 16 x 12 screen at 16 or 32 bits, a sheet of 4-pixel tiles in 4 columns whose pixels hold
// their own tile number, the 3 x 2 map
//   1 2 3
//   4 0 6
// with outside tile 7, and the map layer object 1 showing it with tile type 0.
class LayerRig {
 public:
  // The three tables are filled here because the layer routine goes through them to find its
  // motion and its draw function. A test that needs other entries replaces them after
  // construction.
  explicit LayerRig(int bits) : t_(bits, 16, 12) {
    Engine& e = t_.e();
    e.objects.Screen = ScreenSettings{0, 0, 16, 12};
    moDraw::SetClip(e, 0, 0, 16, 12);
    InitObjectKindTable(e);
    InitMotionTypeTable(e);
    InitMapDrawFnTable(e);
    // Integer division gives the tile number: the pixel at (9, 5) is 9 / 4 + 4 * (5 / 4) = 6, so a
    // drawn digit names the tile it came from. The sheet has 4 x 2 cells, which makes 7 its last
    // tile.
    t_.AddImage(16, 8, [](int x, int y) { return uint32_t(x / 4 + 4 * (y / 4)); });
    MapRecord m;
    m.Width = 3;
    m.Height = 2;
    m.Cells = {1, 2, 3, 4, 0, 6};
    m.CellSize = 4;
    m.SheetImage = 0;
    m.SheetColumns = 4;
    m.OutsideTile = 7;
    e.scene.MapTable = {m};
    ObjectRecord& o = layer();
    o.SetKind(kKindMapLayer);
    o.SetState(kStateActive);
    // The map number, an index into MapTable; 0 is the only valid one here.
    o.Set(field::b(0), 0);
    o.Set(field::dDrawFn, 0);
    o.Set(field::MotionType, 11);  // standing still: the test places it
  }
  // Tests assert this before they draw or change anything.
  bool started() const { return t_.started(); }
  Engine& e() { return t_.e(); }
  ObjectRecord& layer() { return t_.sprite(1); }
  MapRecord& map() { return e().scene.MapTable[0]; }
  // The scroll is the layer's own position and names the map pixel shown at screen pixel 0, so a
  // positive x moves the picture left.
  void Scroll(float x, float y) {
    layer().Set(field::cXnpos, x);
    layer().Set(field::cYnpos, y);
  }
  // Runs the whole layer routine for object 1, motion included, and returns the screen as one line
  // of text per pixel row. Pixel value 0 prints as a dot, the same as an untouched background.
  std::string Draw() {
    MapLayerRoutine(e(), 1);
    return t_.Picture();
  }
  DrawTypeTest& t() { return t_; }

 private:
  DrawTypeTest t_;
};

// Builds a picture from bands of equal rows: {4, "1111"} gives four lines of "1111". The counts of
// a full picture must add up to the 12 screen rows, or the comparison fails on length.
std::string Rows(std::initializer_list<std::pair<int, const char*>> bands) {
  std::string out;
  for (auto [count, row] : bands)
    for (int k = 0; k < count; ++k) out += std::string(row) + "\n";
  return out;
}

std::string ClipOf(const Engine& e) {
  const platform::Rect& c = e.draw.ClipRect;
  return std::to_string(c.left) + "," + std::to_string(c.top) + "," + std::to_string(c.right) +
         "," + std::to_string(c.bottom);
}

const std::string kAllOutside = Rows({{12, "7777777777777777"}});
const std::string kNothing = Rows({{12, "................"}});
// At scroll 0 the map covers 3 * 4 = 12 pixels across and 2 * 4 = 8 down. The remaining 4 columns
// and 4 rows lie outside it and show tile 7; the dots are the empty cell 0.
const std::string kAtOrigin =
    Rows({{4, "1111222233337777"}, {4, "4444....66667777"}, {4, "7777777777777777"}});

}  // namespace

TEST(TileWindow, TheViewCornerGivesTheOffsetsAndTheFirstCell) {
  // The first column is one less than the cell holding the view's corner. At scroll 40 with cells
  // of 32 the corner is in cell 1, 8 pixels in, so the offset is 8 and the walk starts at column
  // 0. The extra cell covers the strip that a negative offset leaves open at the left or top.
  struct Case {
    double x, y;
    int32_t size, left, top;
    int64_t offsetX, offsetY, firstColumn, firstRow;
  } cases[] = {
      {0, 0, 32, 0, 0, 0, 0, -1, -1},
      {40, 0, 32, 0, 0, 8, 0, 0, -1},
      // Lowered to -5.999 and truncated: the remainder takes the dividend's sign.
      {-5, 0, 32, 0, 0, -5, 0, -1, -1},
      {-40, -64, 32, 0, 0, -8, 0, -2, -3},
      // The view's own corner is part of the map pixel: -5 + 10 is not lowered.
      {-5, 3, 32, 10, 20, 5, 23, -1, -1},
      {-15, 0, 32, 10, 0, -5, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scroll " << c.x << ", " << c.y << " left " << c.left);
    TileWindow w = TileWindowFor(c.x, c.y, c.size, c.left, c.top, c.left + 640, c.top + 480);
    EXPECT_EQ(w.OffsetX, c.offsetX);
    EXPECT_EQ(w.OffsetY, c.offsetY);
    EXPECT_EQ(w.FirstColumn, c.firstColumn);
    EXPECT_EQ(w.FirstRow, c.firstRow);
  }
}

TEST(TileWindow, ScrollsFarOutsideTheMapStayInSixtyFourBits) {
  // 3e9 does not fit in 32 bits but does in 64, and gives about 187,500,000 columns of 16 pixels.
  // 1e30 does not fit in 64 bits either, so it cannot simply be converted. Only the magnitude and
  // a remainder smaller than a cell are required, not an exact cell.
  for (double x : {1e30, -1e30, 3e9, -3e9, double(std::numeric_limits<float>::max())}) {
    SCOPED_TRACE(x);
    TileWindow w = TileWindowFor(x, -x, 16, 0, 0, 640, 480);
    EXPECT_GT(std::abs(w.FirstColumn), int64_t{100000000});
    EXPECT_LT(std::abs(w.OffsetX), 16);
    EXPECT_LT(std::abs(w.OffsetY), 16);
  }
}

TEST(MapLayer, TilesLandWhereTheScrollPutsThemAtBothDepths) {
  struct Case {
    float x, y;
    std::string picture;
  } cases[] = {
      {0, 0, kAtOrigin},
      {2, 1, Rows({{3, "1122223333777777"}, {4, "44....6666777777"}, {5, "7777777777777777"}})},
      // Left of the map: the outside column -1 shows at 1..4, map column 0 from 5.
      {-5, 0, Rows({{4, "7777711112222333"}, {4, "7777744440000666"}, {4, "7777777777777777"}})},
      {4, 4, Rows({{4, "....666677777777"}, {8, "7777777777777777"}})},
      // Far outside the map every cell is outside: nothing overflows.
      {1e30f, 0, kAllOutside},
      {-3e9f, 5e9f, kAllOutside},
      {-std::numeric_limits<float>::max(), 0, kAllOutside},
      {std::nanf(""), 0, kAtOrigin},
  };
  for (int bits : {16, 32})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << bits << " bits, scroll " << c.x << ", " << c.y);
      LayerRig r(bits);
      ASSERT_TRUE(r.started());
      // A scroll that is not a number has to give the same picture as scroll 0, while huge finite
      // scrolls show only the outside tile.
      r.Scroll(c.x, c.y);
      std::string want = c.picture;
      // One expected picture writes the empty cell as 0000 to keep its place visible. The drawn
      // picture has dots there, so the zeros are turned into dots before comparing.
      for (char& ch : want)
        if (ch == '0') ch = '.';
      EXPECT_EQ(r.Draw(), want);
    }
}

TEST(MapLayer, EmptyTilesLeaveTheBackgroundAndAnOutsideTileOfZeroShowsNothing) {
  LayerRig r(32);
  ASSERT_TRUE(r.started());
  // With 0 as the outside tile, the area past the map follows the rule of an empty cell and the
  // sevens disappear.
  r.map().OutsideTile = 0;
  EXPECT_EQ(r.Draw(),
            Rows({{4, "111122223333...."}, {4, "4444....6666...."}, {4, "................"}}));
}

TEST(MapLayer, ItsOwnRectangleClipsTheTilesAndTheScreenClipComesBack) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    LayerRig r(32);
    ASSERT_TRUE(r.started());
    ObjectRecord& o = r.layer();
    o.Set(field::dDrawFn, type);
    // Makes the layer use its own rectangle. The rectangle only cuts and does not move the map:
    // screen pixel 2 still shows map pixel 2, so the first visible row starts with two ones
    // instead of four. Right and bottom are exclusive, so 2 to 14 leaves 12 pixels.
    o.Set(field::dDwType, 1);
    o.Set(field::dDrawX1, 2);
    o.Set(field::dDrawY1, 2);
    o.Set(field::dDrawX2, 14);
    o.Set(field::dDrawY2, 10);
    EXPECT_EQ(r.Draw(), Rows({{2, "................"},
                              {2, "..112222333377.."},
                              {4, "..44....666677.."},
                              {2, "..777777777777.."},
                              {2, "................"}}));
    EXPECT_EQ(ClipOf(r.e()), "0,0,16,12");
  }
}

TEST(MapLayer, WithoutItsOwnRectangleTheClipIsStillPutBackToTheScreen) {
  LayerRig r(32);
  ASSERT_TRUE(r.started());
  // A clip that is neither the screen nor a layer rectangle. The layer has to leave the full
  // screen behind, not the clip it found.
  moDraw::SetClip(r.e(), 3, 3, 5, 5);
  r.Draw();
  EXPECT_EQ(ClipOf(r.e()), "0,0,16,12");
}

TEST(MapLayer, TileTypesChooseHowAndWhenTilesDraw) {
  // Types 7 and 8 take turns on dHalfAB: 7 draws when it is 1 and 8 when it is 0. Type 6 draws in
  // neither case, and the numbers 10 and -1, outside the table, draw nothing instead of being used
  // as an index.
  struct Case {
    int type;
    int32_t halfFrame;
    bool drawn;
  } cases[] = {
      {0, 0, true},  {2, 0, true}, {3, 0, true},  {9, 0, true},   {1, 0, true},
      {4, 0, true},  {5, 0, true}, {6, 0, false}, {6, 1, false},  {7, 1, true},
      {7, 0, false}, {8, 0, true}, {8, 1, false}, {10, 0, false}, {-1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " half " << c.halfFrame);
    LayerRig r(16);
    ASSERT_TRUE(r.started());
    r.layer().Set(field::dDrawFn, c.type);
    r.e().script.dHalfAB = c.halfFrame;
    EXPECT_EQ(r.Draw(), c.drawn ? kAtOrigin : kNothing);
  }
}

TEST(MapLayer, KeyedTilesShowTheBackgroundThroughTheirKeyPixelsOpaqueOnesDoNot) {
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    for (int type : {0, 1}) {
      DrawTypeTest t(bits, 4, 4);
      ASSERT_TRUE(t.started());
      Engine& e = t.e();
      e.objects.Screen = ScreenSettings{0, 0, 4, 4};
      moDraw::SetClip(e, 0, 0, 4, 4);
      InitObjectKindTable(e);
      InitMotionTypeTable(e);
      InitMapDrawFnTable(e);
      // Tile 1 is 3 with a key pixel in each corner.
      t.AddImage(8, 4, [](int x, int y) {
        if (x < 4) return 0u;
        bool corner = (x == 4 || x == 7) && (y == 0 || y == 3);
        return corner ? 0u : 3u;
      });
      MapRecord m;
      m.Width = m.Height = 1;
      m.Cells = {1};
      m.CellSize = 4;
      m.SheetColumns = 2;
      e.scene.MapTable = {m};
      ObjectRecord& o = t.sprite(1);
      o.SetKind(kKindMapLayer);
      o.SetState(kStateActive);
      o.Set(field::dDrawFn, type);
      // The background must differ from 0, since a key pixel that was copied and one that was
      // skipped would otherwise both print as a dot. Over 9, a skipped corner shows 9 and a copied
      // one shows a dot.
      moDraw::FillScreenRect(e, 0, 0, 4, 4, 9);
      MapLayerRoutine(e, 1);
      EXPECT_EQ(t.Picture(), type == 0 ? "9339\n3333\n3333\n9339\n" : ".33.\n3333\n3333\n.33.\n");
    }
  }
}

// Whatever a game file or a script puts in the layer or its map, nothing is read or drawn
// outside the map, the sheet or the screen, and the clip is put back.
TEST(MapLayer, BrokenLayersAndMapsDrawNothing) {
  // One way to damage a working rig. The lambdas capture nothing, so they convert to plain
  // function pointers.
  struct Case {
    const char* what;
    void (*spoil)(LayerRig&);
  } cases[] = {
      {"map number past the maps", [](LayerRig& r) { r.layer().Set(field::b(0), 1); }},
      {"negative map number", [](LayerRig& r) { r.layer().Set(field::b(0), -1); }},
      {"cell size 0", [](LayerRig& r) { r.map().CellSize = 0; }},
      {"negative cell size", [](LayerRig& r) { r.map().CellSize = -4; }},
      {"sheet of no columns", [](LayerRig& r) { r.map().SheetColumns = 0; }},
      {"sheet of negative columns", [](LayerRig& r) { r.map().SheetColumns = -2; }},
      {"sheet image past the images", [](LayerRig& r) { r.map().SheetImage = 5; }},
      {"negative sheet image", [](LayerRig& r) { r.map().SheetImage = -1; }},
      {"fewer cells than the size says",
       [](LayerRig& r) {
         r.map().Cells.clear();
         // The outside tile would still fill the area around the map, so it is turned off and only
         // the missing cells could put anything on the screen.
         r.map().OutsideTile = 0;
       }},
      {"tiles past the sheet",
       [](LayerRig& r) {
         // The sheet holds tiles 0 to 7, so 200 inside the map and 255 outside it both lie past
         // its end.
         r.map().Cells.assign(6, 200);
         r.map().OutsideTile = 255;
       }},
      {"negative outside tile",
       [](LayerRig& r) {
         r.map().Cells.assign(6, 0);
         r.map().OutsideTile = -3;
       }},
      {"stopped layer", [](LayerRig& r) { r.layer().SetState(kStateStopped); }},
      {"skipped frame", [](LayerRig& r) { r.e().objects.FrameSkipFlag = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayerRig r(32);
    ASSERT_TRUE(r.started());
    c.spoil(r);
    EXPECT_EQ(r.Draw(), kNothing);
  }
}

// A rectangle of 2^32 pixels a side holds 2^60 cells: only those the screen shows are walked.
TEST(MapLayer, AHugeViewWalksOnlyWhatTheScreenShows) {
  LayerRig r(32);
  ASSERT_TRUE(r.started());
  ObjectRecord& o = r.layer();
  o.Set(field::dDwType, 1);
  // The width, INT32_MAX - INT32_MIN, is 2^32 - 1 and overflows a 32-bit subtraction. The expected
  // picture is the same as without a rectangle, because the screen limits what is shown.
  o.Set(field::dDrawX1, INT32_MIN);
  o.Set(field::dDrawY1, INT32_MIN);
  o.Set(field::dDrawX2, INT32_MAX);
  o.Set(field::dDrawY2, INT32_MAX);
  EXPECT_EQ(r.Draw(), kAtOrigin);
}

TEST(MapLayer, TheLayerScrollsThroughItsOwnMotion) {
  LayerRig r(32);
  ASSERT_TRUE(r.started());
  r.layer().Set(field::MotionType, 0);
  // Slot 0 is replaced after the rig has filled the table. Draw calls it before the tiles are
  // placed, so its step of 4 pixels, one whole cell, already shows in the same frame: column 1 of
  // the map stands at the left edge.
  r.e().objects.MotionRoutineTable[0] = [](Engine& e, int32_t i) {
    ObjectRecord* o = e.objects.At(i);
    o->Set(field::cXnpos, o->Get(field::cXnpos) + 4.0f);
  };
  EXPECT_EQ(r.Draw(),
            Rows({{4, "2222333377777777"}, {4, "....666677777777"}, {4, "7777777777777777"}}));
}

namespace {

// Collects the quads in the order they are produced, so a test can look at them after the walk.
std::vector<TileQuad> Quads(const MapRecord& m, const TileWindow& w, const TileZoom& z) {
  std::vector<TileQuad> q;
  ForEachTileQuad3D(m, w, z, [&](const TileQuad& t) { q.push_back(t); });
  return q;
}

// 20 x 15 cells of 32 pixels cover 640 x 480 exactly, the view used below. Inside is tile 1 and
// outside is tile 2, so a quad's source column tells which side it came from.
MapRecord FilledMap() {
  MapRecord m;
  m.Width = 20;
  m.Height = 15;
  m.Cells.assign(300, 1);
  m.CellSize = 32;
  m.SheetColumns = 4;
  m.OutsideTile = 2;
  return m;
}

}  // namespace

TEST(TileMap3D, AtFullSizeWithPointFiltersEveryTileIsItsExactSheetCell) {
  MapRecord m = FilledMap();
  TileWindow w = TileWindowFor(0, 0, 32, 0, 0, 640, 480);
  TileZoom z;
  z.centreX = 320;
  z.centreY = 240;
  std::vector<TileQuad> quads = Quads(m, w, z);
  ASSERT_FALSE(quads.empty());
  // Records that a quad at (0, 0) really occurred; without it the checks inside the if could be
  // passed over unnoticed.
  bool origin = false;
  for (const TileQuad& q : quads) {
    EXPECT_EQ(q.size, 32);
    EXPECT_EQ(q.right - q.left, 32);
    EXPECT_EQ(q.bottom - q.top, 32);
    EXPECT_EQ(std::fmod(q.x, 32), 0);
    if (q.x == 0 && q.y == 0) {
      origin = true;
      EXPECT_EQ(q.left, 32);  // tile 1
      EXPECT_EQ(q.top, 0);
    }
    // The cell before the view's corner, column -1 and row -1, is outside the map. Tile 2 starts
    // at 2 * 32 = 64 in the sheet.
    if (q.x == -32 && q.y == -32) {
      EXPECT_EQ(q.left, 64);  // the outside tile 2
    }
  }
  EXPECT_TRUE(origin);
}

TEST(TileMap3D, ZoomedOutTheGridShrinksTowardTheCentreAndStillCoversTheView) {
  MapRecord m = FilledMap();
  for (double zoom : {0.5, 0.25, 2.0}) {
    SCOPED_TRACE(zoom);
    TileWindow w = TileWindowFor(100, 50, 32, 0, 0, 640, 480);
    TileZoom z;
    z.zoom = zoom;
    z.unscaled = false;
    z.centreX = 320;
    z.centreY = 240;
    std::vector<TileQuad> quads = Quads(m, w, z);
    ASSERT_FALSE(quads.empty());
    // Start beyond any real edge, so that the first quad replaces them. At zoom 0.5 a tile is 16
    // pixels and the view needs 40 columns instead of 20, so a grid that was only shrunk would
    // fail the four edge checks.
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const TileQuad& q : quads) {
      EXPECT_DOUBLE_EQ(q.size, zoom * 32);
      // Point filters away from full size: the source is inset by half a texel at the end.
      EXPECT_DOUBLE_EQ(q.right - q.left, 31.5);
      left = std::min(left, q.x);
      top = std::min(top, q.y);
      right = std::max(right, q.x + q.size);
      bottom = std::max(bottom, q.y + q.size);
    }
    EXPECT_LE(left, 0);
    EXPECT_LE(top, 0);
    EXPECT_GE(right, 640);
    EXPECT_GE(bottom, 480);
  }
}

TEST(TileMap3D, NoCellSizeNoColumnsOrNoZoomGiveNoQuads) {
  TileWindow w = TileWindowFor(0, 0, 32, 0, 0, 640, 480);
  TileZoom z;
  MapRecord m = FilledMap();
  m.CellSize = 0;
  EXPECT_TRUE(Quads(m, w, z).empty());
  m = FilledMap();
  m.SheetColumns = 0;
  EXPECT_TRUE(Quads(m, w, z).empty());
  m = FilledMap();
  for (double zoom : {0.0, -1.0, double(std::nanf("")), double(INFINITY)}) {
    z.zoom = zoom;
    EXPECT_TRUE(Quads(m, w, z).empty());
  }
  // A zoom near 0 walks a bounded grid.
  z.zoom = 1e-6;
  // Rows are counted by changes of y, which relies on the quads coming row by row with one y per
  // row. At this zoom a tile is 0.000032 pixels high and 480 pixels would take 15 million rows, so
  // the limit decides the count.
  int64_t rows = 0;
  double lastY = -1e300;
  ForEachTileQuad3D(m, w, z, [&](const TileQuad& q) {
    if (q.y != lastY) ++rows;
    lastY = q.y;
  });
  EXPECT_EQ(rows, kMaxTileLines3D);
}

TEST(TileDrawTable, The3DTypesDrawQuadsOnlyWith3DElseKeyedTiles) {
  for (int32_t with3D : {0, 1}) {
    SCOPED_TRACE(with3D);
    platform::NullPlatform p(".");
    Engine e(p);
    // Set before the fill, because the entries for types 4 and 5 are chosen then and not at each
    // draw.
    e.script.s3DFlg = with3D;
    InitMapDrawFnTable(e);
    const TileDrawTableArray& t = e.objects.TileDrawTable;
    for (int type : {0, 2, 3, 9}) EXPECT_EQ(t[size_t(type)], &MapDrawKeyed) << type;
    EXPECT_EQ(t[1], &MapDrawOpaque);
    EXPECT_EQ(t[6], &MapDrawNothing);
    EXPECT_EQ(t[7], &MapDrawHalfA);
    EXPECT_EQ(t[8], &MapDrawHalfB);
    for (int type : {4, 5})
      EXPECT_EQ(t[size_t(type)], with3D ? &DrawTileMap3D : &MapDrawKeyed) << type;
  }
}

// With 3D a layer of type 4 or 5 draws only through its flat: without one nothing shows.
TEST(MapLayer, A3DLayerWithoutAFlatDrawsNothing) {
  LayerRig r(32);
  ASSERT_TRUE(r.started());
  r.e().script.s3DFlg = 1;
  // The rig filled the table while the flag was off, so it has to be filled again for type 4 to
  // become the 3D function.
  InitMapDrawFnTable(r.e());
  r.layer().Set(field::dDrawFn, 4);
  EXPECT_EQ(r.Draw(), kNothing);
}
