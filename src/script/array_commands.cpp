#include "script/array_commands.h"

#include "engine.h"
#include "script/arguments.h"

namespace {

using Args = int32_t;

constexpr int32_t kPerObject = int32_t(field::kArrayFloats);

// The array object holding element n of the array that starts at object `first`, or null
// when that element cannot be reached. The scratch record after the last object is never
// part of an array.
ObjectRecord* ArrayObject(Engine& e, int32_t first, int32_t n) {
  if (first < 0 || n < 0) return nullptr;
  const int64_t index = int64_t(first) + n / kPerObject;
  if (index >= e.objects.Count()) return nullptr;
  ObjectRecord* r = e.objects.At(int32_t(index));
  return r && r->Kind() == kKindFloatArray ? r : nullptr;
}

// The shared store: the value is formed before the result is cleared, so a value taken from
// `cRetVal` is its previous content; the element number is read after.
template <typename Index>
void Store(Engine& e, int32_t object, int32_t first, Index element, int32_t slot, int32_t literal) {
  const double value = ValueOperand(e, object, slot, literal);
  SetRetVal(e, object, 0);
  const int32_t n = element();
  ObjectRecord* r = ArrayObject(e, first, n);
  if (!r) return;
  r->SetArrayElement(n % kPerObject, NarrowToFloat(value));
  SetRetVal(e, object, 1);
}

}  // namespace

void CmdArraySet(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  Store(
      e, object, a1, [&] { return a2; }, a3, a4);
}

void CmdArraySetVarIndex(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  Store(
      e, object, a1, [&] { return SlotInt(e, object, a2); }, a3, a4);
}

void CmdArrayGet(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetRetVal(e, object, 0);
  const int32_t n = IntOperand(e, object, a3, a4);
  const ObjectRecord* r = ArrayObject(e, a2, n);
  if (!r) return;
  // The stored float goes to the setter as it is.
  SetVar(e, object, a1, double(r->ArrayElement(n % kPerObject)));
  SetRetVal(e, object, 1);
}
