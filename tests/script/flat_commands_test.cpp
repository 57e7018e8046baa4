/*
 * Checks the commands that tint the corners of an object's 3D flat and the one that works out a
 * sprite's zoom from its depth. The handlers are called directly with the engine, the running
 * object's number and four arguments, so no script is parsed. A tint goes from the object through
 * ObjectFlatTable to a flat, and the tests read it back from that flat's vertices. The zoom is
 * read back from the runner's own fields.
 */
#include "script/flat_commands.h"

#include "media/d3d/mo4d.h"
#include "script_fixture.h"

namespace {

// Objects 1 (the runner) and 7 have flats; 3D is in use.
class FlatCommands : public ScriptFixture {
 protected:
  FlatCommands() {
    e.d3d.Ready = true;
    e.script.s3DFlg = 1;
    runnerFlat = mo4D::Flat::Create(e);
    otherFlat = mo4D::Flat::Create(e);
    // An entry of 0 means that the object has no flat. The table ends before the scratch record,
    // number kObjects.
    e.scene.ObjectFlatTable.assign(kObjects, 0);
    e.scene.ObjectFlatTable[kRunner] = runnerFlat;
    e.scene.ObjectFlatTable[7] = otherFlat;
  }
  uint32_t Diffuse(int flat, int vertex) {
    return e.d3d.Flats[size_t(flat)].vertices[size_t(vertex)].diffuse;
  }
  void ExpectAll(int flat, uint32_t diffuse, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Diffuse(flat, i), diffuse) << what << ", vertex " << i;
  }

  int runnerFlat = 0;
  int otherFlat = 0;
};

// The corner commands are not in corner order: 247 to 250 set vertices 1, 3, 0 and 2, so a swapped
// pair is easy to miss.
TEST_F(FlatCommands, AreInTheCommandTable) {
  EXPECT_EQ(e.script.CommandTable[201], &CmdPerspectiveZoom);
  EXPECT_EQ(e.script.CommandTable[245], &CmdSet3dFlatAllK);
  EXPECT_EQ(e.script.CommandTable[246], &CmdSet3dFlatAll);
  EXPECT_EQ(e.script.CommandTable[247], &CmdSet3dFlatCorner1);
  EXPECT_EQ(e.script.CommandTable[248], &CmdSet3dFlatCorner3);
  EXPECT_EQ(e.script.CommandTable[249], &CmdSet3dFlatCorner0);
  EXPECT_EQ(e.script.CommandTable[250], &CmdSet3dFlatCorner2);
}

TEST_F(FlatCommands, LiteralTintOfTheRunnerOrTheNamedObject) {
  // Literals are in hundredths of a percent: 10000 is a full channel, and the 5000 used below
  // gives 0.5 * 255 = 127.5, cut to 0x7F. A last argument of 0 means the runner.
  CmdSet3dFlatAllK(e, kRunner, 10000, 0, 0, 0);
  ExpectAll(runnerFlat, 0xFFFF0000u, "runner red");
  ExpectAll(otherFlat, 0xFFFFFFFFu, "object 7 untouched");
  Set("i0", 7);
  CmdSet3dFlatAllK(e, kRunner, 0, 5000, 10000, Slot("i0"));
  ExpectAll(otherFlat, 0xFF007FFFu, "object 7 tinted");
  ExpectAll(runnerFlat, 0xFFFF0000u, "runner kept");
}

TEST_F(FlatCommands, SlotTintsForAllCornersOrOne) {
  struct Case {
    CommandHandler handler;
    int vertex;  // -1: all
  };
  const Case cases[] = {{CmdSet3dFlatAll, -1},
                        {CmdSet3dFlatCorner1, 1},
                        {CmdSet3dFlatCorner3, 3},
                        {CmdSet3dFlatCorner0, 0},
                        {CmdSet3dFlatCorner2, 2}};
  Set("i0", 100);
  Set("i1", 0);
  Set("i2", 0);
  for (const Case& c : cases) {
    // Back to white before each case, or the corner tinted by the case before would still be red.
    mo4D::SetQuadColor(e, runnerFlat, 1, 1, 1);
    c.handler(e, kRunner, Slot("i0"), Slot("i1"), Slot("i2"), 0);
    for (int i = 0; i < 4; ++i) {
      bool red = c.vertex < 0 || c.vertex == i;
      EXPECT_EQ(Diffuse(runnerFlat, i), red ? 0xFFFF0000u : 0xFFFFFFFFu)
          << "corner " << c.vertex << ", vertex " << i;
    }
  }
  // Slot 0 reads 0; the alpha stays as it was.
  mo4D::SetQuadAlpha(e, runnerFlat, 0.5f);
  // Slot values are in percent, so 100 in i0 is a full green channel. The alpha of 0.5 is cut to
  // 0x7F.
  CmdSet3dFlatAll(e, kRunner, 0, Slot("i0"), 0, 0);
  ExpectAll(runnerFlat, 0x7F00FF00u, "green at half alpha");
  // 200 is a channel of 2.0, which spills into the next byte of the colour word.
  Set("i0", 200);
  // 2.0 * 255 is 510, or 0x1FE: blue holds 0xFE and the extra bit lands in green, giving
  // 0x7F0001FE.
  CmdSet3dFlatAll(e, kRunner, 0, 0, Slot("i0"), 0);
  ExpectAll(runnerFlat, 0x7F000000u | 510u, "spilled blue");
}

TEST_F(FlatCommands, NothingWithoutAFlatOrThreeDOrAnObject) {
  struct Case {
    const char* name;
    double target;
    int32_t threeD;
  };
  // Object 7 has a flat, so in the last row only the 3D flag holds the tint back.
  const Case cases[] = {{"object without a flat", 3, 1}, {"number past the objects", 99, 1},
                        {"negative number", -1, 1},      {"the scratch record", kObjects, 1},
                        {"not a number", NAN, 1},        {"3D off", 7, 0}};
  for (const Case& c : cases) {
    e.script.s3DFlg = c.threeD;
    Set("i0", c.target);
    // All channels are 0, so a tint that did get through would turn the white flat black.
    for (CommandHandler h : {CmdSet3dFlatAllK, CmdSet3dFlatAll, CmdSet3dFlatCorner2})
      h(e, kRunner, 0, 0, 0, Slot("i0"));
    // The runner is meant only when the slot argument itself is 0. A slot that holds 0 names
    // object 0, so the runner's flat must stay white here.
    if (std::isnan(c.target)) {
      // Truncated to 0: object 0, which has no flat.
      ExpectAll(runnerFlat, 0xFFFFFFFFu, c.name);
    }
    ExpectAll(otherFlat, 0xFFFFFFFFu, c.name);
  }
  e.script.s3DFlg = 0;
  CmdSet3dFlatAllK(e, kRunner, 0, 0, 0, 0);
  ExpectAll(runnerFlat, 0xFFFFFFFFu, "3D off, runner");
  // A flat table shorter than the objects (objects made after the flats).
  e.script.s3DFlg = 1;
  // Leaves entries for objects 0 and 1 only, so object 7 lies past the end of the table.
  e.scene.ObjectFlatTable.resize(2);
  Set("i0", 7);
  CmdSet3dFlatAllK(e, kRunner, 0, 0, 0, Slot("i0"));
  ExpectAll(otherFlat, 0xFFFFFFFFu, "short table");
}

TEST_F(FlatCommands, PerspectiveZoomFromDepth) {
  struct Case {
    int32_t a1, a2;
    float depth;
    float zoom;
  };
  // The zoom is focal / (reference - depth), with 1000 and 100 when the arguments are 0: depth 90
  // gives 1000 / 10 = 100. Given arguments are in hundredths, so 50000 and 2000 at depth 10 give
  // 500 / (20 - 10) = 50. At depth 100 the divisor is 0 and nothing is written.
  const Case cases[] = {
      {0, 0, 90, 100}, {0, 0, 0, 10},         {0, 0, 95, 200},
      {0, 0, 50, 20},  {50000, 2000, 10, 50},  // focal 500, reference 20
      {0, 0, 100, 77},                         // at the reference depth: left as it was
  };
  for (const Case& c : cases) {
    // No row computes 77, so finding it afterwards proves that the zoom was not written.
    Obj(kRunner).Set(field::dZoom, 77.0f);
    Obj(kRunner).Set(field::cZnpos, c.depth);
    CmdPerspectiveZoom(e, kRunner, c.a1, c.a2, 0, 0);
    EXPECT_FLOAT_EQ(Obj(kRunner).Get(field::dZoom), c.zoom)
        << c.a1 << "," << c.a2 << " at " << c.depth;
  }
}

}  // namespace
