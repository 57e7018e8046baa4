#pragma once
#include <array>
#include <cstdint>

struct Engine;

// How sprites, cameras and map layers move: a routine per motion type, each taking the
// object's number.
using MotionRoutine = void (*)(Engine& e, int32_t index);
inline constexpr int32_t kMotionTypes = 12;
// The motion types that run the object's script (route, velocity and script; script only).
// Their routines belong to the script layer, which puts them into the table at start-up.
inline constexpr int32_t kMotionScriptType = 1;
inline constexpr int32_t kMotionScriptOnlyType = 3;
using MotionRoutineTable = std::array<MotionRoutine, kMotionTypes>;

// Fills a motion table (the game-system set-up keeps one in the object data): 0 route only, 1
// route, velocity and script, 2 following the mouse, 3 script only, 6 animate once, 8 animate
// looping, 10 following the parent; 4, 5, 7, 9 and 11 are the paused forms of 1, 3, 6, 8 and 0 and
// hold the shared empty routine. Entries 1 and 3 are the script layer's: they are left as they
// are, or given the empty routine while nothing has been put there.
void FillMotionTypeTable(MotionRoutineTable& table);

// Motion type 0: the route, no velocity.
void MotionRoute(Engine& e, int32_t index);
// Motion type 2: the position is the mouse's.
void MotionFollowMouse(Engine& e, int32_t index);
// Motion type 6: route, velocity and the animation forward; stops when the animation wraps.
void MotionAnimateOnce(Engine& e, int32_t index);
// Motion type 8: route, velocity and the animation forward, looping.
void MotionAnimateLoop(Engine& e, int32_t index);
// Motion type 10: the parent's position plus the initial offset; active only while the
// parent is active and shows the frame this object follows.
void MotionFollowParent(Engine& e, int32_t index);
