#pragma once
#include <cstdint>

struct Engine;

// Commands that control whole objects: their state (kill, stop, start, pause, resume and the
// branches on it), finding and counting them, spawning prepared objects, switching them by
// an area or a view, keeping one inside a rectangle, its stretch size and hit box, and the
// scene-change and quit requests. Each takes the running object's number and the four
// arguments of its line.

// State.
void CmdKillObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdStopObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdStartObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdPauseObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdResumeObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdIfObjectActive(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdGotoIfObjectStopped(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4);
void CmdGotoIfObjectKilled(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);

// Finding and counting.
void CmdFindKilledObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdFindStoppedObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdFindNearestObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdFindNearestOnLayer(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);
void CmdCountActiveObjects(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);
void CmdStopObjects(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Spawning.
void CmdSpawnObjects(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSpawnObjectsDesc(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSpawnRootObjects(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSpawnObjectsAt(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSpawnObjectsAtDesc(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);
void CmdSpawnChildren(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSpawnChildrenDesc(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdSpawnFan(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Areas, views and keeping inside.
void CmdAreaActivate(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAreaLeaveStop(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAreaLeaveKill(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdViewActivate(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdViewLeaveStop(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdClampToArea(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Size, hit box, scene change and quit.
void CmdSetZoomPercent(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdChangeScene(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdQuitGame(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
