/*
 * Runs the tile map script commands on a 10 by 8 map and checks what each one writes to the
 * running object, to variable slots and to the map's cells. Most tests set up cells and a
 * position, call the command handler directly and then compare the results with a table of cases.
 * Marker values are put into the return value and the slots first, so that a written 0 can be told
 * from a value left alone. The last test instead reaches the wall command through an object's own
 * script, by updating the objects frame after frame.
 */
#include "script/tile_map_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/object_tables.h"
#include "objects/update_objects.h"
#include "script/handed_down.h"
#include "script_fixture.h"

namespace {

// The running object 1 (a sprite with the 16 x 16 hit box 0,0 - 15,15) and the map layer
// object 3 showing map 0: 10 x 8 cells of 16 pixels, all empty unless a test sets walls.
class TileMapTest : public ScriptFixture {
 protected:
  static constexpr int kMap = 3;
  static constexpr int kSize = 16;

  TileMapTest() {
    MapRecord m;
    m.Width = 10;
    m.Height = 8;
    // One byte for each cell, so the count has to equal Width times Height.
    m.Cells.assign(80, 0);
    m.CellSize = kSize;
    m.SheetColumns = 4;
    e.scene.MapTable = {m};
    Obj(kMap).SetKind(kKindMapLayer);
    Obj(kMap).SetState(kStateActive);
    // The layer's b(0) holds its index into MapTable. 0 is the only valid one here, as the table
    // has a single map.
    Obj(kMap).Set(field::b(0), 0);
    // Both corners belong to the box, so 0 to 15 covers 16 pixels, exactly the size of one cell.
    ObjectRecord& r = Obj(kRunner);
    r.Set(field::cHitX1, 0);
    r.Set(field::cHitY1, 0);
    r.Set(field::cHitX2, 15);
    r.Set(field::cHitY2, 15);
  }
  MapRecord& map() { return e.scene.MapTable[0]; }
  // Cells lie row after row: column 2 of row 5 is index 5 * 10 + 2 = 52. The column and row are
  // not checked, so they must lie inside the map.
  uint8_t& cell(int c, int r) { return map().Cells[size_t(r * map().Width + c)]; }
  // The first pair is where the object stood before the frame, the second where it is about to
  // stand. The wall commands need both, because only walls entered between the two push the box
  // out.
  void Place(float px, float py, float x, float y) {
    ObjectRecord& r = Obj(kRunner);
    r.Set(field::cXpos, px);
    r.Set(field::cYpos, py);
    r.Set(field::cXnpos, x);
    r.Set(field::cYnpos, y);
  }
  void Velocity(float vx, float vy) {
    Obj(kRunner).Set(field::cXadd, vx);
    Obj(kRunner).Set(field::cYadd, vy);
  }
  float Field(field::F32 f) { return Obj(kRunner).Get(f); }
  int32_t RetVal() { return Obj(kRunner).Get(field::cRetVal); }
  void SetRetVal(int32_t v) { Obj(kRunner).Set(field::cRetVal, v); }
};

struct Cell {
  int c, r;
};

}  // namespace

// A wall found beside or below the corner settles the direction. For a lone corner the speeds
// decide: the box goes sideways only if it moves faster vertically by more than a hundredth,
// otherwise it goes up or down.
TEST_F(TileMapTest, WallCollisionPushesTheBoxOutOfTheWallsItEnteredThisFrame) {
  struct Case {
    const char* what;
    std::vector<Cell> walls;
    float px, py, x, y, vx, vy;
    // The sides are bits: 1 for a wall above, 2 right, 4 below and 8 left. A box pushed out of a
    // floor and a left wall together reports 4 + 8 = 12.
    int32_t ret, sides;
    // Pushed up or left, the box stops half a pixel short of the wall: row 5 starts at 80, so y
    // becomes 80 - 15 - 0.5 = 64.5. Pushed down or right, it lands right on the edge: a wall in
    // row 2 ends at 48, so y becomes 48.
    float wantX, wantY;
  } cases[] = {
      {"down into a floor", {{1, 5}, {2, 5}, {3, 5}}, 32, 60, 32, 70, 0, 3, 1, 4, 32, 64.5f},
      {"up into a ceiling", {{2, 2}}, 32, 50, 32, 44, 0, -3, 1, 1, 32, 48},
      {"right into a wall", {{5, 2}}, 60, 32, 70, 32, 3, 0, 1, 2, 64.5f, 32},
      {"left into a wall", {{2, 2}}, 50, 32, 44, 32, -3, 0, 1, 8, 48, 32},
      {"inside the walls it already touched", {{2, 5}}, 32, 70, 32, 72, 0, 3, 0, 0, 32, 72},
      {"a lone corner, faster down: sideways", {{5, 5}}, 60, 60, 70, 70, 0.5f, 2, 1, 2, 64.5f, 70},
      {"a lone corner, faster across: up", {{5, 5}}, 60, 60, 70, 70, 2, 0.5f, 1, 4, 70, 64.5f},
      {"a lone corner at equal speeds: vertically",
       {{5, 5}},
       60,
       60,
       70,
       70,
       2,
       2,
       1,
       4,
       70,
       64.5f},
      {"a lone corner at rest: vertically", {{5, 5}}, 60, 60, 70, 70, 0, 0, 1, 4, 70, 64.5f},
      {"speeds within a hundredth are equal",
       {{5, 5}},
       60,
       60,
       70,
       70,
       0.501f,
       0.509f,
       1,
       4,
       70,
       64.5f},
      {"a corner beside a floor: the floor decides",
       {{4, 5}, {5, 5}},
       60,
       60,
       70,
       70,
       2,
       0.5f,
       1,
       4,
       70,
       64.5f},
      {"up and right: the ceiling beside the corner",
       {{4, 3}, {5, 3}},
       60,
       70,
       70,
       60,
       2,
       -2,
       1,
       1,
       70,
       64},
      {"up and left: the wall below the corner",
       {{2, 2}, {2, 3}},
       50,
       50,
       44,
       44,
       -2,
       -2,
       1,
       8,
       48,
       44},
      {"down and left: both sides",
       {{2, 5}, {3, 5}, {2, 4}},
       50,
       60,
       44,
       70,
       -2,
       2,
       1,
       12,
       48,
       64.5f},
      {"partly left of the map: column 0", {{0, 3}}, -5, 30, -5, 40, 0, 2, 1, 4, -5, 32.5f},
      {"outside the map", {{9, 7}}, 490, 490, 500, 500, 3, 3, 0, 0, 500, 500},
      {"far outside the map", {{0, 0}}, 0, 0, 3e9f, -3e9f, 0, 0, 0, 0, 3e9f, -3e9f},
  };
  // Both commands must push the box to the same place and report the same sides. They differ only
  // in what happens to the speed.
  for (bool stops : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (stops ? " (op 76)" : " (op 227)"));
      map().Cells.assign(80, 0);
      for (Cell w : c.walls) cell(w.c, w.r) = 1;
      Place(c.px, c.py, c.x, c.y);
      Velocity(c.vx, c.vy);
      // Neither marker may survive: a call on a usable map that finds no wall still writes 0 to
      // the return value and to the sides slot.
      SetRetVal(7);
      Set("b5", 99);
      if (stops)
        CmdMapWallCollision(e, kRunner, kMap, Slot("b5"), 1, 1);
      else
        CmdMapHitBoxCollision(e, kRunner, kMap, Slot("b5"), 1, 1);
      EXPECT_EQ(RetVal(), c.ret);
      EXPECT_EQ(Var("b5"), c.sides);
      EXPECT_FLOAT_EQ(Field(field::cXnpos), c.wantX);
      EXPECT_FLOAT_EQ(Field(field::cYnpos), c.wantY);
      // Op 76 clears the speed only along an axis on which the box was pushed. A floor hit (4)
      // keeps the horizontal speed, and op 227 keeps both.
      bool stoppedX = stops && (c.sides & (2 | 8));
      bool stoppedY = stops && (c.sides & (1 | 4));
      EXPECT_FLOAT_EQ(Field(field::cXadd), stoppedX ? 0 : c.vx);
      EXPECT_FLOAT_EQ(Field(field::cYadd), stoppedY ? 0 : c.vy);
    }
}

// Both ends of the range count as walls, and a range whose low end is above its high end, such as
// 9 to 1, matches nothing.
TEST_F(TileMapTest, WallsAreTheCellsInsideTheCommandsRange) {
  struct Case {
    uint8_t value;
    int32_t lo, hi;
    int32_t ret;
  } cases[] = {{5, 5, 5, 1},       {5, 1, 9, 1},   {5, 6, 9, 0},
               {255, 200, 255, 1}, {0, 1, 255, 0}, {5, 9, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.value) << " in " << c.lo << ".." << c.hi);
    cell(2, 5) = c.value;
    // Each hit moves the box up to 64.5, so the fall into row 5 has to be set up again for every
    // case.
    Place(32, 60, 32, 70);
    CmdMapWallCollision(e, kRunner, kMap, 0, c.lo, c.hi);
    EXPECT_EQ(RetVal(), c.ret);
  }
}

TEST_F(TileMapTest, PushingOutTwiceGivesTheSamePlace) {
  cell(2, 5) = 1;
  Place(32, 60, 32, 70);
  CmdMapHitBoxCollision(e, kRunner, kMap, 0, 1, 1);
  // After the first push y is 64.5 and the box bottom 79.5, which still truncates to row 4. The
  // second call therefore finds no wall in row 5, even though the previous position is unchanged.
  float y = Field(field::cYnpos);
  CmdMapHitBoxCollision(e, kRunner, kMap, 0, 1, 1);
  EXPECT_FLOAT_EQ(Field(field::cYnpos), y);
}

// A map object that is not a map layer, or names no map, changes nothing at all.
TEST_F(TileMapTest, EveryCommandDoesNothingWithoutAUsableMap) {
  struct Spoil {
    const char* what;
    void (*apply)(ObjectRecord& mapObject);
  } spoils[] = {
      {"a sprite", [](ObjectRecord& m) { m.SetKind(kKindSprite); }},
      {"a map number past the maps", [](ObjectRecord& m) { m.Set(field::b(0), 1); }},
      {"a negative map number", [](ObjectRecord& m) { m.Set(field::b(0), -1); }},
  };
  using Handler = void (*)(Engine&, int32_t, int32_t, int32_t, int32_t, int32_t);
  // The map object is the first argument of most commands but the second of ops 128 and 129, whose
  // first is a value slot. The last two entries name an object that does not exist, so they must
  // do nothing whatever was done to the layer.
  struct Command {
    const char* name;
    Handler h;
    int32_t a1, a2, a3, a4;
  } commands[] = {
      {"52", CmdSetMapTile, kMap, 0, 9, 0},
      {"76", CmdMapWallCollision, kMap, 0, 0, 255},
      {"92", CmdMapSlope, kMap, 0, 0, 0},
      {"128", CmdGetMapTileAt, 0, kMap, 0, 0},
      {"129", CmdSetMapTileAt, 0, kMap, 0, 0},
      {"196", CmdReplaceMapTiles, kMap, 0, 0, 0},
      {"215", CmdMapSlopeCeiling, kMap, 0, 0, 0},
      {"216", CmdGetMapSize, kMap, 0, 0, 0},
      {"227", CmdMapHitBoxCollision, kMap, 0, 0, 255},
      {"228", CmdMapSlopeFloorEdge, kMap, 0, 0, 0},
      {"229", CmdMapSlopeCeilingEdge, kMap, 0, 0, 0},
      {"object past the table", CmdMapWallCollision, 1000, 0, 0, 255},
      {"negative object", CmdGetMapSize, -1, 0, 0, 0},
  };
  for (const Spoil& s : spoils)
    for (const Command& c : commands) {
      SCOPED_TRACE(testing::Message() << c.name << " with " << s.what);
      // The layer outlives each round, so its kind and map number are restored before the next
      // change. Otherwise the changes would add up and a case would no longer test one cause
      // alone.
      e.scene.MapTable[0].Cells.assign(80, 0);
      Obj(kMap).SetKind(kKindMapLayer);
      Obj(kMap).Set(field::b(0), 0);
      s.apply(Obj(kMap));
      Place(0, 0, 5, 5);
      ObjectRecord before = Obj(kRunner);
      SetRetVal(before.Get(field::cRetVal));
      std::vector<uint8_t> cells = map().Cells;
      c.h(e, kRunner, c.a1, c.a2, c.a3, c.a4);
      // Comparing the whole record covers position, speed and return value at once.
      EXPECT_EQ(Obj(kRunner).bytes, before.bytes);
      EXPECT_EQ(map().Cells, cells);
    }
}

TEST_F(TileMapTest, WithoutACellSizeThePointCommandsDoNothing) {
  map().CellSize = 0;
  // With 16 pixel cells this point would fall in cell (1, 1), and op 129 would write 1 there.
  Set("b1", 20);
  Set("b2", 20);
  Set("b3", 1);
  ObjectRecord before = Obj(kRunner);
  CmdGetMapTileAt(e, kRunner, Slot("b0"), kMap, Slot("b1"), Slot("b2"));
  CmdSetMapTileAt(e, kRunner, Slot("b3"), kMap, Slot("b1"), Slot("b2"));
  // The range 0 to 255 and, in the next call, tile 0 both take in the empty cells, so an all-empty
  // map still offers these commands something to hit.
  CmdMapWallCollision(e, kRunner, kMap, Slot("b4"), 0, 255);
  CmdMapSlope(e, kRunner, kMap, 0, 0, 0);
  EXPECT_EQ(Obj(kRunner).bytes, before.bytes);
  EXPECT_EQ(map().Cells, std::vector<uint8_t>(80, 0));
  // The commands that never divide by the cell size still work.
  CmdGetMapSize(e, kRunner, kMap, Slot("b0"), Slot("b1"), Slot("b2"));
  EXPECT_EQ(Var("b0"), 10);
  EXPECT_EQ(Var("b2"), 0);
}

// The line starts at the cell's top left corner, moved down by the offset, and rises to the right
// by slope hundredths of a pixel per pixel. With slope 50 the centre, 8 pixels into column 2,
// meets it at 48 - 4 = 44, so y becomes 44 - 15 - 0.5 = 28.5.
TEST_F(TileMapTest, SlopesLiftTheBoxOntoTheLineInAMatchingCell) {
  struct Case {
    const char* what;
    // Ops 92 and 215 test the column under the box's centre. Ops 228 and 229 test a corner picked
    // by the sign of the slope: the one where a floor is highest or a ceiling lowest. For the box
    // 20 to 35 the right corner is 3 pixels into column 2, while the left one is in column 1,
    // which has no tile.
    int op;
    int32_t tile, slope, offset;
    float x, y;
    int32_t ret;
    float wantY;
  } cases[] = {
      // Floor under the centre (x 32 + 8 = 40, column 2); the box bottom is y + 15.
      {"flat floor, box lower", 92, 9, 0, 0, 32, 40, 1, 48 - 15 - 0.5f},
      {"flat floor, box bottom in the row", 92, 9, 0, 0, 32, 33, 1, 32.5f},
      {"box above the row", 92, 9, 0, 0, 32, 32, 0, 32},
      {"another tile", 92, 8, 0, 0, 32, 40, 0, 40},
      {"rising half a pixel a pixel", 92, 9, 50, 0, 32, 40, 1, 48 - 4 - 15 - 0.5f},
      {"shifted down", 92, 9, 0, 4, 32, 40, 1, 52 - 15 - 0.5f},
      {"line below the box: never pulled down", 92, 9, 0, 15, 32, 40, 0, 40},
      // Ceilings over the centre; the box top is y.
      {"ceiling at the cell's top", 215, 9, 0, 0, 32, 48, 1, 48.5f},
      {"ceiling lowered", 215, 9, 0, 8, 32, 50, 1, 56.5f},
      {"box top below the line", 215, 9, 0, 0, 32, 60, 0, 60},
      // Edges: box 20..35 spans columns 1 and 2; only column 2 holds the tile.
      {"floor rising right: the right corner", 228, 9, 50, 0, 20, 40, 1, 48 - 0.5f * 3 - 15 - 0.5f},
      {"floor rising left: the left corner", 228, 9, -50, 0, 20, 40, 0, 40},
      {"ceiling lowest right: the right corner", 229, 9, -50, 0, 20, 49, 1, 48 + 0.5f * 3 + 0.5f},
      {"ceiling lowest left: the left corner", 229, 9, 50, 0, 20, 50, 0, 50},
      {"left of the map", 92, 9, 0, 0, -100, 40, 0, 40},
      {"below the map", 92, 9, 0, 0, 32, 500, 0, 500},
      {"far outside", 92, 9, 0, 0, 3e9f, 40, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cell(2, 3) = 9;
    // Puts the centre 8 pixels right of the object's x, so x 32 gives 40, in column 2.
    Obj(kRunner).Set(field::CentOffX, 8);
    Place(0, 0, c.x, c.y);
    Velocity(1, 2);
    SetRetVal(7);
    using Handler = void (*)(Engine&, int32_t, int32_t, int32_t, int32_t, int32_t);
    Handler h = c.op == 92    ? CmdMapSlope
                : c.op == 215 ? CmdMapSlopeCeiling
                : c.op == 228 ? CmdMapSlopeFloorEdge
                              : CmdMapSlopeCeilingEdge;
    h(e, kRunner, kMap, c.tile, c.slope, c.offset);
    EXPECT_EQ(RetVal(), c.ret);
    EXPECT_FLOAT_EQ(Field(field::cYnpos), c.wantY);
    // Slopes only move the box vertically. The horizontal position and both speeds stay, so
    // gravity goes on adding up on a slope unless the script clears it.
    EXPECT_FLOAT_EQ(Field(field::cXnpos), c.x);
    EXPECT_FLOAT_EQ(Field(field::cXadd), 1);
    EXPECT_FLOAT_EQ(Field(field::cYadd), 2);
  }
}

TEST_F(TileMapTest, CellsAreReadAndWrittenByIndexAndByPosition) {
  cell(0, 2) = 42;
  cell(9, 7) = 5;
  struct Case {
    float x, y;
    int32_t ret;
    double index;
  } cases[] = {
      {-5, 32, 42, 20},    // (-16, 0) truncates into column 0
      {0, 47.9f, 42, 20},  // still row 2
      {159, 127, 5, 79},   // the last cell
      {160, 0, 7, -1},     // x = w s: outside
      {0, 128, 7, -1},     // y = h s: outside
      {-16, 32, 7, -1},    // column -1
      {3e9f, 0, 7, -1},    // far outside
      {-3e9f, -3e9f, 7, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Set("b1", c.x);
    Set("b2", c.y);
    // Unlike the wall commands, op 128 leaves both the slot and the return value alone when the
    // point is outside the map, so the markers must still be there.
    Set("b0", -1);
    SetRetVal(7);
    CmdGetMapTileAt(e, kRunner, Slot("b0"), kMap, Slot("b1"), Slot("b2"));
    EXPECT_EQ(RetVal(), c.ret);
    EXPECT_EQ(Var("b0"), c.index);
  }

  // Op 129 writes the low 8 bits where op 128 reads; nothing outside.
  Set("b3", 300);
  Set("b1", 20);
  Set("b2", 40);
  CmdSetMapTileAt(e, kRunner, Slot("b3"), kMap, Slot("b1"), Slot("b2"));
  EXPECT_EQ(cell(1, 2), 300 & 0xFF);
  std::vector<uint8_t> cells = map().Cells;
  // -20 / 16 truncates to column -1, which is outside. Without a check on the column, row 2 would
  // give index 19, a valid cell at the end of row 1, which is why all cells are compared.
  Set("b1", -20);
  CmdSetMapTileAt(e, kRunner, Slot("b3"), kMap, Slot("b1"), Slot("b2"));
  EXPECT_EQ(map().Cells, cells);
}

// The value keeps its low 8 bits, so 300 is stored as 44. The index comes from a double and has to
// be refused when it is too large for an integer, as 1e12 is.
TEST_F(TileMapTest, SetMapTileTakesItsValueFromSlotA4ElseA3AndStaysInTheMap) {
  struct Case {
    double index;
    int32_t a3;
    double slotValue;
    bool fromSlot;
    int changed;  // the cell written, -1 none
    uint8_t value;
  } cases[] = {
      {5, 9, 0, false, 5, 9},     {6, 9, 77, true, 6, 77},  {7, 300, 0, false, 7, 44},
      {79, 1, 0, false, 79, 1},   {80, 1, 0, false, -1, 0}, {-1, 1, 0, false, -1, 0},
      {1e12, 1, 0, false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index);
    map().Cells.assign(80, 0);
    Set("b1", c.index);
    Set("b2", c.slotValue);
    CmdSetMapTile(e, kRunner, kMap, Slot("b1"), c.a3, c.fromSlot ? Slot("b2") : 0);
    std::vector<uint8_t> want(80, 0);
    if (c.changed >= 0) want[size_t(c.changed)] = c.value;
    EXPECT_EQ(map().Cells, want);
  }
}

TEST_F(TileMapTest, ReplaceChangesEveryMatchingCellOfTheNamedMap) {
  for (int k = 0; k < 80; k += 3) map().Cells[size_t(k)] = 3;
  map().Cells[1] = 4;
  Set("b1", 3);
  Set("b2", 0);
  CmdReplaceMapTiles(e, kRunner, kMap, Slot("b1"), Slot("b2"), 0);
  // The new value is 0, so no 3 may be left anywhere, while the 4 in cell 1 shows that other
  // values are kept.
  for (int k = 0; k < 80; ++k) EXPECT_NE(map().Cells[size_t(k)], 3) << k;
  EXPECT_EQ(map().Cells[1], 4);

  // An old value outside 0-255 matches nothing; the new one keeps its low 8 bits.
  Set("b1", 4 + 256);
  CmdReplaceMapTiles(e, kRunner, kMap, Slot("b1"), Slot("b2"), 0);
  // Cut to 8 bits, 260 would be 4 and match this cell, so the old value has to be compared at full
  // width.
  EXPECT_EQ(map().Cells[1], 4);
  Set("b1", 4);
  Set("b2", 257);
  CmdReplaceMapTiles(e, kRunner, kMap, Slot("b1"), Slot("b2"), 0);
  EXPECT_EQ(map().Cells[1], 1);

  // Object 0 means the running object: here a sprite, so nothing changes.
  Set("b1", 1);
  Set("b2", 9);
  CmdReplaceMapTiles(e, kRunner, 0, Slot("b1"), Slot("b2"), 0);
  // Cell 1 holds 1, the value searched for, so it would have become 9 had the call reached the
  // map.
  EXPECT_EQ(map().Cells[1], 1);
}

TEST_F(TileMapTest, MapSizeGoesIntoThreeSlots) {
  CmdGetMapSize(e, kRunner, kMap, Slot("b0"), Slot("f1"), Slot("g2"));
  EXPECT_EQ(Var("b0"), 10);
  EXPECT_EQ(Var("f1"), 8);
  EXPECT_EQ(Var("g2"), 16);
}

// The story: a sprite falls under its own script onto a floor of walls and stays on it.
TEST_F(TileMapTest, AFallingSpriteLandsOnTheFloorAndStays) {
  // The floor fills all of row 6, whose top edge is at 96.
  for (int c = 0; c < 10; ++c) cell(c, 6) = 1;
  InitObjectKindTable(e);
  InitMotionTypeTable(e);
  HandDownScriptRoutines(e);
  e.objects.Counts = ObjectCounts{kObjects, kObjects, 0, 0, 0, 0};
  ObjectRecord& r = Obj(kRunner);
  r.Set(field::MotionType, 1);
  r.Set(field::dLayer, 0);  // not drawn
  Place(32, 20, 32, 20);
  // Speed is added before the wall check, so the check also clears what this frame added when the
  // sprite rests on the floor. Op 227 in its place would hold the sprite up but let its speed
  // grow.
  Script(kEvent,
         "CmdAddVar cYadd 0 50\n"
         "CmdMapWallCollision 3 b7 1 1\n");
  // The sprite has 60.5 pixels to fall, from y 20 to 80.5, and must have landed before the checks
  // below begin.
  for (int frame = 0; frame < 50; ++frame) UpdateObjects(e);
  // Landed: every later frame ends with the box bottom half a pixel above row 6.
  for (int frame = 0; frame < 10; ++frame) {
    UpdateObjects(e);
    EXPECT_FLOAT_EQ(Field(field::cYnpos), 6 * 16 - 15 - 0.5f) << "frame " << frame;
    // The speed may show at most one frame's gain; more would mean that it builds up while the
    // sprite stands.
    EXPECT_LE(Field(field::cYadd), 0.5f);
  }
}
