// The movement commands: one row per behaviour, each one script line run once for the
// sprite with the inputs held, the velocity it starts with and the velocity it must end with.
#include <string>

#include "harness/case_names.h"
#include "input_fixture.h"

namespace {

constexpr double kDiag = 0.7071;  // the eight-way table's diagonal, in ten-thousandths

struct StickPos {
  int32_t x = 0;
  int32_t y = 0;
};

struct MoveCase {
  const char* title;
  const char* line;
  const char* keys;    // U R D L held
  const char* replay;  // replayed U R D L
  StickPos j1, j2;
  double xadd, yadd;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c) { return os << c.title; }

// Speed 2 (200 hundredths) unless the row says otherwise; every row starts at velocity (9, 9)
// so a command that forgets to stop the object shows.
const MoveCase kMoveCases[] = {
    // All sources together, four ways.
    {"Input4 up and right keys go straight up", "CmdMoveByInput4 200", "UR", "", {}, {}, 0, -2},
    {"Input4 right key alone", "CmdMoveByInput4 200", "R", "", {}, {}, 2, 0},
    {"Input4 down beats left", "CmdMoveByInput4 200", "DL", "", {}, {}, 0, 2},
    {"Input4 joystick 1 left", "CmdMoveByInput4 200", "", "", {-1000, 0}, {}, -2, 0},
    {"Input4 replayed down", "CmdMoveByInput4 200", "", "D", {}, {}, 0, 2},
    {"Input4 nothing stops", "CmdMoveByInput4 200", "", "", {}, {}, 0, 0},

    // All sources together, eight ways.
    {"Input8 up and right keys go diagonally",
     "CmdMoveByInput8 200",
     "UR",
     "",
     {},
     {},
     2 * kDiag,
     -2 * kDiag},
    {"Input8 up and down keys cancel, left stays", "CmdMoveByInput8 200", "UDL", "", {}, {}, -2, 0},
    {"Input8 up key and replayed down do not cancel",
     "CmdMoveByInput8 200",
     "U",
     "D",
     {},
     {},
     0,
     -2},
    {"Input8 down key and replayed up: up is judged first",
     "CmdMoveByInput8 200",
     "D",
     "U",
     {},
     {},
     0,
     -2},
    {"Input8 both replayed verticals cancel over the joystick",
     "CmdMoveByInput8 200",
     "",
     "UD",
     {0, 1000},
     {},
     0,
     0},
    {"Input8 left and right keys cancel the whole axis, replayed right too",
     "CmdMoveByInput8 200",
     "LR",
     "R",
     {},
     {},
     0,
     0},
    {"Input8 replayed left and right key: left", "CmdMoveByInput8 200", "R", "L", {}, {}, -2, 0},
    {"Input8 joystick 1 down-right",
     "CmdMoveByInput8 200",
     "",
     "",
     {1000, 1000},
     {},
     2 * kDiag,
     2 * kDiag},
    {"Input8 joystick 2 is not a source", "CmdMoveByInput8 200", "", "", {}, {0, -1000}, 0, 0},
    {"Input8 speed from a slot", "CmdMoveByInput8 999 f0", "L", "", {}, {}, -3, 0},

    // Arrow keys only.
    {"Keys4 left and right cancel", "CmdMoveByKeys4 200", "LR", "", {}, {}, 0, 0},
    {"Keys4 up and right go up", "CmdMoveByKeys4 200", "UR", "", {}, {}, 0, -2},
    {"Keys4 up and down cancel, right stays", "CmdMoveByKeys4 200", "UDR", "", {}, {}, 2, 0},
    {"Keys4 ignore the replay and the joystick",
     "CmdMoveByKeys4 200",
     "",
     "U",
     {-1000, 0},
     {},
     0,
     0},
    {"Keys8 up and left", "CmdMoveByKeys8 200", "UL", "", {}, {}, -2 * kDiag, -2 * kDiag},
    {"Keys8 up and down cancel, left stays", "CmdMoveByKeys8 200", "UDL", "", {}, {}, -2, 0},
    {"Keys8 down and right", "CmdMoveByKeys8 200", "DR", "", {}, {}, 2 * kDiag, 2 * kDiag},

    // Joysticks.
    {"Joy4 left", "CmdMoveByJoy4 200", "", "", {-1000, 0}, {}, -2, 0},
    {"Joy4 the vertical wins", "CmdMoveByJoy4 200", "", "", {500, -300}, {}, 0, -2},
    {"Joy4 ignores the keys", "CmdMoveByJoy4 200", "U", "", {}, {}, 0, 0},
    {"Joy2x4 reads joystick 2", "CmdMoveByJoy2x4 200", "", "", {-1000, 0}, {0, 1000}, 0, 2},
    {"Joy8 up-left", "CmdMoveByJoy8 200", "", "", {-1, -1}, {}, -2 * kDiag, -2 * kDiag},
    {"Joy2x8 up-right", "CmdMoveByJoy2x8 200", "", "", {}, {1, -1}, 2 * kDiag, -2 * kDiag},
    {"JoyN4 joystick 2", "CmdMoveByJoyN4 200 0 2", "", "", {}, {-1000, 1000}, 0, 2},
    {"JoyN8 joystick 2",
     "CmdMoveByJoyN8 200 0 2",
     "",
     "",
     {},
     {-1000, 1000},
     -2 * kDiag,
     2 * kDiag},
    {"JoyN4 joystick 7 leaves the velocity",
     "CmdMoveByJoyN4 200 0 7",
     "",
     "",
     {-1000, 0},
     {},
     9,
     9},
    {"JoyN8 joystick 0 leaves the velocity",
     "CmdMoveByJoyN8 200 0 0",
     "",
     "",
     {-1000, 0},
     {},
     9,
     9},
};

class MoveCommands : public InputFixture, public testing::WithParamInterface<MoveCase> {};

TEST_P(MoveCommands, SetTheVelocity) {
  const MoveCase& c = GetParam();
  HoldKeys(c.keys);
  Replay(c.replay);
  Stick(1, c.j1.x, c.j1.y);
  Stick(2, c.j2.x, c.j2.y);
  Set("cXadd", 9);
  Set("cYadd", 9);
  Set("cZadd", 5);
  Set("f0", 3);
  Script(kEvent, c.line);
  Run();
  EXPECT_NEAR(Var("cXadd"), c.xadd, 1e-5);
  EXPECT_NEAR(Var("cYadd"), c.yadd, 1e-5);
  EXPECT_EQ(Var("cZadd"), 5);
}

INSTANTIATE_TEST_SUITE_P(Rows, MoveCommands, testing::ValuesIn(kMoveCases), ByTitle());

// The direction joystick N reads is its own record: each of the six gives its own move.
TEST_F(InputFixture, JoyNReadsEachOfTheSixRecords) {
  for (int n = 1; n <= 6; ++n) Stick(n, n % 2 ? -1 : 1, 0);
  for (int n = 1; n <= 6; ++n) {
    Script(kEvent, "CmdMoveByJoyN4 100 0 " + std::to_string(n));
    Run();
    EXPECT_EQ(Var("cXadd"), n % 2 ? -1 : 1) << n;
  }
}

// The move with its animation: `cNowAnm` is the keypad digit of the direction, 5 for none;
// the frame stays.
struct AnimCase {
  const char* keys;
  int anim;
  double xadd, yadd;
};

class MoveAnimCommand : public InputFixture, public testing::WithParamInterface<AnimCase> {};

TEST_P(MoveAnimCommand, SetsTheKeypadCode) {
  const AnimCase& c = GetParam();
  HoldKeys(c.keys);
  Set("cXadd", 9);
  Set("cYadd", 9);
  Set("cNowAnm", 11);
  Set("cNowFrm", 4);
  Script(kEvent, "CmdMoveByInput8Anim 100");
  Run();
  EXPECT_EQ(Var("cNowAnm"), c.anim);
  EXPECT_EQ(Var("cNowFrm"), 4);
  EXPECT_NEAR(Var("cXadd"), c.xadd, 1e-5);
  EXPECT_NEAR(Var("cYadd"), c.yadd, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Directions, MoveAnimCommand,
                         testing::Values(AnimCase{"", 5, 0, 0}, AnimCase{"U", 8, 0, -1},
                                         AnimCase{"UR", 9, kDiag, -kDiag}, AnimCase{"R", 6, 1, 0},
                                         AnimCase{"DR", 3, kDiag, kDiag}, AnimCase{"D", 2, 0, 1},
                                         AnimCase{"DL", 1, -kDiag, kDiag}, AnimCase{"L", 4, -1, 0},
                                         AnimCase{"UL", 7, -kDiag, -kDiag},
                                         AnimCase{"UDLR", 5, 0, 0}),
                         [](const auto& info) { return CaseName(info.param.keys); });

// Horizontal inertia: a maximum, an acceleration, a friction; `cYadd` is never touched.
struct InertiaCase {
  const char* title;
  const char* line;
  const char* keys;
  const char* replay;
  StickPos stick;  // of joysticks 1, 2 and 6 alike
  double from, to;
};

std::ostream& operator<<(std::ostream& os, const InertiaCase& c) { return os << c.title; }

// Maximum 3, acceleration 0.5, so the friction is 0.25 unless slot f1 (0.5) is named.
const InertiaCase kInertiaCases[] = {
    // The two rules near the maximum.
    {"keys: clamped at the maximum", "CmdMoveInertiaKeys 300 0 50", "R", "", {}, 2.8, 3},
    {"input: past the maximum falls back by the friction",
     "CmdMoveInputInertia 300 0 50",
     "R",
     "",
     {},
     2.8,
     2.55},
    {"input: just reaching the maximum is held there",
     "CmdMoveInputInertia 300 0 50",
     "R",
     "",
     {},
     3.1,
     3},
    {"input: far above the maximum decays", "CmdMoveInputInertia 300 0 50", "R", "", {}, 4, 3.75},
    {"keys: far above the maximum is clamped", "CmdMoveInertiaKeys 300 0 50", "R", "", {}, 4, 3},
    {"input: below the maximum accelerates", "CmdMoveInputInertia 300 0 50", "R", "", {}, 1, 1.5},
    {"input: left mirrors right", "CmdMoveInputInertia 300 0 50", "L", "", {}, -2.8, -2.55},
    {"input: left held at the maximum", "CmdMoveInputInertia 300 0 50", "L", "", {}, -3.1, -3},
    {"keys: left clamped", "CmdMoveInertiaKeys 300 0 50", "L", "", {}, -2.8, -3},
    {"keys: only the pushed side is bounded", "CmdMoveInertiaKeys 300 0 50", "R", "", {}, -5, -4.5},
    {"keys: maximum from a slot", "CmdMoveInertiaKeys 999 f0 50", "R", "", {}, 4.9, 5},

    // Friction without input.
    {"friction stops a slow object", "CmdMoveInertiaKeys 300 0 50", "", "", {}, -0.1, 0},
    {"friction slows a fast one", "CmdMoveInertiaKeys 300 0 50", "", "", {}, 1, 0.75},
    {"friction slows a fast one going left", "CmdMoveInputInertia 300 0 50", "", "", {}, -1, -0.75},
    {"friction from a slot", "CmdMoveInertiaKeys 300 0 50 f1", "", "", {}, 1, 0.5},
    {"keys: left and right together is no input",
     "CmdMoveInertiaKeys 300 0 50",
     "LR",
     "",
     {},
     1,
     0.75},

    // Where each member takes its input from.
    {"input: replayed right", "CmdMoveInputInertia 300 0 50", "", "R", {}, 0, 0.5},
    {"input: joystick 1", "CmdMoveInputInertia 300 0 50", "", "", {-1000, 0}, 0, -0.5},
    {"input: left key and replayed right: left",
     "CmdMoveInputInertia 300 0 50",
     "L",
     "R",
     {},
     0,
     -0.5},
    {"input: both keys cancel the joystick too",
     "CmdMoveInputInertia 300 0 50",
     "LR",
     "",
     {1000, 0},
     1,
     0.75},
    {"keys ignore the joystick", "CmdMoveInertiaKeys 300 0 50", "", "", {1000, 0}, 1, 0.75},
    {"joystick 1", "CmdMoveInertiaJoy 300 0 50", "", "", {1000, 0}, 2.8, 3},
    {"joystick 1 ignores the keys", "CmdMoveInertiaJoy 300 0 50", "R", "", {}, 1, 0.75},
    {"joystick 2", "CmdMoveInertiaJoy2 300 0 50", "", "", {-1000, 0}, 0, -0.5},
    {"joystick 6", "CmdMoveInertiaJoyN 6 f0 50", "", "", {1000, 0}, 4.9, 5},
    {"joystick N without a maximum slot stops at 0",
     "CmdMoveInertiaJoyN 6 0 50",
     "",
     "",
     {1000, 0},
     0,
     0},
    {"joystick 7 does nothing, not even friction",
     "CmdMoveInertiaJoyN 7 f0 50",
     "",
     "",
     {1000, 0},
     1,
     1},
};

class InertiaCommands : public InputFixture, public testing::WithParamInterface<InertiaCase> {};

TEST_P(InertiaCommands, StepTheHorizontalSpeed) {
  const InertiaCase& c = GetParam();
  HoldKeys(c.keys);
  Replay(c.replay);
  for (int n : {1, 2, 6}) Stick(n, c.stick.x, c.stick.y);
  Set("cXadd", c.from);
  Set("cYadd", 9);
  Set("f0", 5);
  Set("f1", 0.5);
  Script(kEvent, c.line);
  Run();
  EXPECT_NEAR(Var("cXadd"), c.to, 1e-5);
  EXPECT_EQ(Var("cYadd"), 9);
}

INSTANTIATE_TEST_SUITE_P(Rows, InertiaCommands, testing::ValuesIn(kInertiaCases), ByTitle());

// Held over frames, the clamping rule sits at the maximum and the decaying one settles at it.
TEST_F(InputFixture, InertiaRulesSettleAtTheMaximum) {
  HoldKeys("R");
  for (const char* line : {"CmdMoveInertiaKeys 300 0 50", "CmdMoveInputInertia 300 0 50"}) {
    Set("cXadd", 0);
    Script(kEvent, line);
    for (int frame = 0; frame < 12; ++frame) Run();
    EXPECT_NEAR(Var("cXadd"), 3, 1e-6) << line;
  }
}

// A move command run every frame: the player holds right for three frames, then lets go.
// The velocity set in a frame moves the sprite in the next one, so it takes the last step in
// the first frame without input, whose run stops it.
TEST_F(InputFixture, PlayerHoldsRightForThreeFrames) {
  Script(kEvent, "CmdMoveByInput8 200");
  const char* held[] = {"R", "R", "R", "", ""};
  const double x[] = {0, 2, 4, 6, 6};
  for (int frame = 0; frame < 5; ++frame) {
    HoldKeys(held[frame]);
    MotionScript(e, kRunner);
    EXPECT_EQ(Var("cXnpos"), x[frame]) << "frame " << frame;
  }
}

}  // namespace
