/*
 * Maps draw type numbers to routines and runs them. InitDrawTable fills the table for the colour
 * depth and then lays the 3D types over it; after that CallDrawRoutine picks the entry by the
 * object's dDrawFn. The depth is settled at filling time, so a change of sColor or s3DFlg has no
 * effect on the table until it is filled again.
 */
#include "objects/draw_table.h"

#include "engine.h"
#include "objects/d3d_draw_types.h"
#include "objects/draw_types.h"
#include "objects/effect_draw_types.h"
#include "objects/object_routines.h"

void FillDrawTable(DrawTableArray& t, bool color32) {
  // Comes first so that numbers not assigned below still hold a callable routine.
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

  // The software effects, as the twins of the colour depth.
  auto twin = [color32](DrawRoutine r16, DrawRoutine r32) { return color32 ? r32 : r16; };
  t[4] = twin(&DrawAlpha16, &DrawAlpha32);
  t[5] = twin(&DrawHalf16, &DrawHalf32);
  t[6] = twin(&DrawRotated16, &DrawRotated32);
  t[7] = twin(&DrawRotZoom16, &DrawRotZoom32);
  t[17] = twin(&DrawStretchHalf16, &DrawStretchHalf32);
  t[20] = twin(&DrawAddScaled16, &DrawAddScaled32);
  t[21] = twin(&DrawAdd16, &DrawAdd32);
  t[23] = twin(&DrawStretchAdd16, &DrawStretchAdd32);
  t[25] = &DrawTileWave;
  t[26] = &DrawTileJitter;
  t[27] = twin(&DrawTileAlpha16, &DrawTileAlpha32);
  t[28] = twin(&DrawTileAddScaled16, &DrawTileAddScaled32);
  t[29] = twin(&DrawRotZoomAlpha16, &DrawRotZoomAlpha32);
  t[30] = twin(&DrawRotZoomAdd16, &DrawRotZoomAdd32);
  t[31] = twin(&DrawNumber16, &DrawNumber32);
  t[32] = twin(&DrawNumberB16, &DrawNumberB32);
  t[33] = twin(&DrawStretchAlpha16, &DrawStretchAlpha32);
  t[34] = twin(&DrawStretchAddScaled16, &DrawStretchAddScaled32);
  // The 3D types (35, 36, 41-48) are added by InitDrawTable only when 3D is available; 40 is
  // never anything.
}

void InitDrawTable(Engine& e) {
  FillDrawTable(e.objects.DrawTable, e.script.sColor != 0);
  // Follows the fill, which would otherwise wipe these entries.
  if (e.script.s3DFlg) Install3DDrawTypes(e.objects.DrawTable);
}

void CallDrawRoutine(Engine& e, int32_t object) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  int32_t type = o->Get(field::dDrawFn);
  // The negative test comes before the cast to size_t, and together they keep the index inside the
  // table.
  if (type < 0 || size_t(type) >= kDrawTypes) return;
  DrawRoutine r = e.objects.DrawTable[size_t(type)];
  if (r) r(e, object);
}
