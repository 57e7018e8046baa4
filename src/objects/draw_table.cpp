#include "objects/draw_table.h"

#include "engine.h"
#include "objects/d3d_draw_types.h"
#include "objects/draw_types.h"
#include "objects/motion_seams.h"

void FillDrawTable(DrawTableArray& t, bool color32) {
  t.fill(&DoNothing);
  t[0] = &DrawKeyed;
  t[1] = &DrawOpaque;
  t[2] = &DrawStretchKeyed;
  t[3] = &DrawStretchOpaque;
  t[8] = &DrawWave;
  t[9] = &DrawTile;
  t[10] = &DrawLineRepeat;
  t[11] = &DrawLineSkip;
  t[12] = &DrawJitter;
  t[13] = &DrawRoll;
  t[14] = &DrawKeyedHalfA;
  t[15] = &DrawKeyedHalfB;
  t[16] = &DrawStretchKeyed;
  t[18] = &DrawStretchKeyedHalfA;
  t[19] = &DrawStretchKeyedHalfB;
  t[22] = &DrawNumber;
  t[24] = &DrawWipe;
  t[37] = color32 ? &DrawDebugBox32 : &DrawDebugBox16;
  t[38] = &DrawFontText;
  t[39] = &DrawKeyed;
  // The blending types (4-7, 17, 20, 21, 23, 25-34) come with the software effects; the 3D
  // types (35, 36, 41-48) are added by InitDrawTable only when 3D is available; 40 is never
  // anything.
}

void InitDrawTable(Engine& e) {
  FillDrawTable(e.objects.DrawTable, e.script.sColor != 0);
  if (e.script.s3DFlg) Install3DDrawTypes(e.objects.DrawTable);
}

void CallDrawRoutine(Engine& e, int32_t object) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  int32_t type = o->Get(field::dDrawFn);
  if (type < 0 || size_t(type) >= kDrawTypes) return;
  DrawRoutine r = e.objects.DrawTable[size_t(type)];
  if (r) r(e, object);
}
