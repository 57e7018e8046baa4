/*
 * Sets an object's zoom from its depth and tints the quads that stand for objects in 3D. The tint
 * commands first resolve a flat through `TargetFlat`, where 0 means there is nothing to tint, then
 * scale three arguments to float colour parts and pass them to a `mo4D` setter. The slot forms
 * share `TintFromSlots` and differ only in the setter they hand it.
 */
#include "script/flat_commands.h"

#include "media/d3d/mo4d.h"
#include "script/arguments.h"

namespace {

using FlatTint = void (*)(Engine&, int, float, float, float);

// The target object's flat, 0 when there is none to tint.
int TargetFlat(Engine& e, int32_t object, int32_t a4) {
  if (!e.script.s3DFlg) return 0;
  int32_t target = a4 != 0 ? SlotInt(e, object, a4) : object;
  if (target < 0 || target >= e.objects.Count()) return 0;
  const std::vector<int32_t>& table = e.scene.ObjectFlatTable;
  // The table's length is tested on its own, because nothing here ties it to the object count
  // checked above.
  if (size_t(target) >= table.size()) return 0;
  return table[size_t(target)];
}

// Slot 0 means no slot and gives 0, so a colour part left out counts as none of that colour. A
// slot holding 50 gives 0.5.
float SlotPercent(Engine& e, int32_t object, int32_t slot) {
  float value = slot != 0 ? float(GetVar(e, object, slot)) : 0.0f;
  return value * 0.01f;
}

void TintFromSlots(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                   FlatTint tint) {
  int flat = TargetFlat(e, object, a4);
  if (flat == 0) return;
  float blue = SlotPercent(e, object, a3);
  float green = SlotPercent(e, object, a2);
  float red = SlotPercent(e, object, a1);
  tint(e, flat, red, green, blue);
}

}  // namespace

void CmdPerspectiveZoom(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  double focal = a1 != 0 ? a1 * 0.01 : 1000.0;
  double reference = a2 != 0 ? a2 * 0.01 : 100.0;
  double distance = double(o->Get(field::cZnpos)) - reference;
  // With a1 = 50000 and a2 = 0 the focal is 500 and the reference 100: depth 350 gives -(500 /
  // 250) = -2, and depth 50, on the other side, gives +10.
  if (distance == 0) return;
  o->Set(field::dZoom, float(-(focal / distance)));
}

void CmdSet3dFlatAllK(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  int flat = TargetFlat(e, object, a4);
  if (flat == 0) return;
  mo4D::SetQuadColor(e, flat, float(a1) * 0.0001f, float(a2) * 0.0001f, float(a3) * 0.0001f);
}

void CmdSet3dFlatAll(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  TintFromSlots(e, object, a1, a2, a3, a4, mo4D::SetQuadColor);
}
void CmdSet3dFlatCorner1(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4) {
  TintFromSlots(e, object, a1, a2, a3, a4, mo4D::SetQuadColorTopLeft);
}
void CmdSet3dFlatCorner3(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4) {
  TintFromSlots(e, object, a1, a2, a3, a4, mo4D::SetQuadColorTopRight);
}
void CmdSet3dFlatCorner0(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4) {
  TintFromSlots(e, object, a1, a2, a3, a4, mo4D::SetQuadColorBottomLeft);
}
void CmdSet3dFlatCorner2(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4) {
  TintFromSlots(e, object, a1, a2, a3, a4, mo4D::SetQuadColorBottomRight);
}
