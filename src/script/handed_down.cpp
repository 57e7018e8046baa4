/*
 * Fills the object layer's function pointers with script routines, so that layer can call them
 * without depending on script headers. It has to run before any of these pointers is used.
 */
#include "script/handed_down.h"

#include "engine.h"
#include "objects/motion.h"
#include "script/interpreter.h"
#include "script/object_commands.h"
#include "script/variables.h"

void HandDownScriptRoutines(Engine& e) {
  e.objects.MotionRoutineTable[kMotionScriptType] = &MotionScript;
  e.objects.MotionRoutineTable[kMotionScriptOnlyType] = &MotionScriptOnly;
  HandedDownRoutines& h = e.objects.HandedDown;
  h.GetVar = &GetVar;
  h.SetVar = &SetVar;
  h.KillObject = &CmdKillObject;
  h.StopObject = &CmdStopObject;
  h.StartObject = &CmdStartObject;
}
